#!/usr/bin/env bash
# From the first scene through the loading screen into the game, then the
# pause menu: it stops the game, and its save, load and resume buttons close
# it and leave the game running at normal speed. The load brings back the
# money of the save.
source "$2/tests/e2e/lib/common.sh"
need_python "to read the dump"

cat >"$work/s.txt" <<'SCRIPT'
wait 0.5
dump
wait 1.5
dump
key 2
press UIHud/PauseButton
wait 0.5
dump
press UICanvas/UIMenu(Clone)/Window/Save
wait 1.5
dump
key 2
press UIHud/PauseButton
wait 0.2
press UICanvas/UIMenu(Clone)/Window/Load
wait 0.5
dump
press UIHud/PauseButton
wait 0.2
press UICanvas/UIMenu(Clone)/Window/Resume
wait 0.2
dump
SCRIPT
"$quarry" --headless --dev-keys --seed 2 --script-from-first-frame --script "$work/s.txt" --data-dir "$work/data" >"$work/out" 2>"$work/err" \
  || fail "run exited $?: $(tail -3 "$work/err")"
[ -s "$work/data/GameCfgMgr.txt" ] || fail "the menu's save wrote no save file"

python3 - "$work/out" "$work/data/GameCfgMgr.txt" <<'PY' || exit 1
import json, sys
import dump
from dump import fail
lines = dump.read(sys.argv[1])
if len(lines) != 6:
    fail(f"expected six dump lines, got {len(lines)}")
loading, game, paused, saved, loaded, resumed = lines
pct = loading.get("loadingPercent")
if not isinstance(pct, int) or not 0 < pct < 100 or loading["player"] is not None:
    fail(f"half a second in, the loading screen should be counting: {loading}")
if game["player"] is None or game["loadingPercent"] is not None or not game["levels"]:
    fail(f"two seconds in, the game scene should be up: {game}")
if paused["timeScale"] != 0.0 or paused["screens"] != ["UIMenu(Clone)"]:
    fail(f"the pause button should open the menu and stop the game: {paused}")
if abs(saved["time"] - paused["time"] - 1.5) > 1e-3:
    fail(f"game time should stand still in the menu, run after it: {paused['time']} {saved['time']}")
for name, d in (("save", saved), ("load", loaded), ("resume", resumed)):
    if d["timeScale"] != 1.0 or d["screens"]:
        fail(f"after {name} the menu should be closed at normal speed: {d}")
if saved["money"] != 9999:
    fail(f"money before the save: {saved['money']}")
save = json.load(open(sys.argv[2]))
if save[0]["money"] != 9999:
    fail(f"the save holds {save[0]['money']}, not the money at the time of saving")
if loaded["money"] != 9999:
    fail(f"the menu's load should bring back the saved money, not {loaded['money']}")
PY
echo "ok"
