#!/usr/bin/env bash
# The layering check on a small source tree, one include at a time: each case
# is a file, the line it holds, and whether the check must refuse it.
set -euo pipefail
root="$1"
check="$root/scripts/check-layering.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The repository's order without its list of includes still allowed against it.
order="$tmp/game_layers.txt"
grep -v '^allow ' "$root/cmake/game_layers.txt" >"$order"

cases=(
  # file | line | refused?
  'platform/time/time.cpp|#include "core/game_manager.h"|yes'
  'platform/time/time.cpp|#include "app/app.h"|yes'
  'platform/time/time.cpp|#include "platform/scene/world.h"|no'
  'platform/physics/world.cpp|#include <btBulletDynamicsCommon.h>|no'
  'platform/physics/physics_internal.h|#include <btBulletDynamicsCommon.h>|no'
  'platform/render/render.h|#include <epoxy/gl.h>|yes'
  'platform/json/json.h|#include <nlohmann/json.hpp>|no'
  'platform/scene/scene.h|#include <nlohmann/json.hpp>|yes'
  'platform/scene/scene.h|#include <glm/glm.hpp>|no'
  'core/game_manager.h|#include "platform/render/render_internal.h"|yes'
  'core/game_manager.h|#include "platform/physics/bullet_includes.h"|yes'
  'core/game_manager.cpp|  #  include <SDL.h>|yes'
  'core/game_manager.cpp|#include <nlohmann/json.hpp>|yes'
  'core/game_manager.cpp|#include <CLI/CLI.hpp>|yes'
  'core/game_manager.cpp|#include <unistd.h>|yes'
  'core/game_manager.cpp|#include "platform/render/render.h"|no'
  'core/game_manager.cpp|#include <glm/gtc/quaternion.hpp>|no'
  'core/game_manager.cpp|#include <vector>|no'
  'autoplay/bot.cpp|#include <spdlog/spdlog.h>|yes'
  'app/app.cpp|#include <CLI/CLI.hpp>|no'
  'app/app.cpp|#include <SDL.h>|yes'
  'app/app.cpp|#include "core/game_manager.h"|no'
  # The order of the game's folders (cmake/game_layers.txt).
  'items/prop.cpp|#include "core/game_manager.h"|no'
  'items/prop.cpp|#include "items/prop_stack.h"|no'
  'core/game_manager.h|#include "items/prop_types.h"|yes'
  'core/sound_mgr.cpp|#include "saves/game_cfg_mgr.h"|yes'
  'level/world_select.cpp|#include "screens/ui_panels.h"|yes'
  'level/level1.cpp|#include "saves/game_cfg_mgr.h"|no'
  'saves/game_cfg.cpp|#include "level/level1.h"|yes'
  'persistence/game_save.cpp|#include "screens/ui_away_panel.h"|yes'
  'economy/structure.cpp|#include "level/level1.h"|no'
  'drives/worker_brain.cpp|#include "transport/elevator.h"|no'
  'drives/player_control.cpp|#include "economy/carry_over.h"|no'
  'characters/player.cpp|#include "drives/worker_brain.h"|yes'
  'characters/camera_move.cpp|#include "level/level1.h"|yes'
  'economy/hiring.cpp|#include "drives/worker_brain.h"|yes'
  'screens/ui_panels.cpp|  #  include "economy/structure.h"|no'
  'economy/structure.cpp|  #  include "screens/ui_panels.h"|yes'
  'management/top_view_mode.cpp|#include "autoplay/autoplay_bot.h"|yes'
  'autoplay/autoplay_bot.cpp|#include "management/top_view_mode.h"|yes'
  'autoplay/autoplay_bot.cpp|#include "screens/ui_panels.h"|no'
  'app/app.cpp|#include "autoplay/autoplay_bot.h"|no'
  'core/ui_manager.cpp|#include "app/app.h"|yes'
  'core/ui_manager.cpp|#include "nowhere/thing.h"|yes'
  'newroom/thing.cpp|#include "core/game_manager.h"|yes'
  'core/ui_manager.cpp|#include "ui_manager.h"|no'
)

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file line refused <<<"$c"
  rm -rf "$tmp/src"
  mkdir -p "$tmp/src/$(dirname "$file")"
  printf '// a file\n%s\n' "$line" >"$tmp/src/$file"
  if out="$(bash "$check" "$tmp/src" "$order" 2>&1)"; then got=no; else got=yes; fi
  if [ "$got" != "$refused" ]; then
    echo "FAIL: $file with '$line': refused=$got, want $refused"
    echo "$out"
    failed=1
  elif [ "$got" = yes ] && ! grep -q "^$file:2: " <<<"$out" && ! grep -q "^$file: " <<<"$out"; then
    echo "FAIL: $file with '$line': the fault does not name file and line: $out"
    failed=1
  fi
done

# The list of includes allowed against the order: each passes, one that is no
# longer there fails the check, and nothing else gets through with it.
printf 'core\nitems\nallow core/a.cpp items/b.h\n' >"$tmp/allowed.txt"
allowed_cases=(
  # include line in core/a.cpp | refused? | what the check names
  '#include "items/b.h"|no|'
  '#include "items/c.h"|yes|core/a.cpp:2: '
  '#include "core/b.h"|yes|core/a.cpp: allowed to include "items/b.h"'
)
for c in "${allowed_cases[@]}"; do
  IFS='|' read -r line refused names <<<"$c"
  rm -rf "$tmp/src"
  mkdir -p "$tmp/src/core"
  printf '// a file\n%s\n' "$line" >"$tmp/src/core/a.cpp"
  if out="$(bash "$check" "$tmp/src" "$tmp/allowed.txt" 2>&1)"; then got=no; else got=yes; fi
  if [ "$got" != "$refused" ] || ! grep -qF "$names" <<<"$out"; then
    echo "FAIL: allowed list with '$line': refused=$got, want $refused naming '$names': $out"
    failed=1
  fi
done
exit "$failed"
