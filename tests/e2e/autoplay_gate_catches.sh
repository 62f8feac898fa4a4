#!/usr/bin/env bash
# The balance gate fails a broken route: with the first passageway moved off
# its ground, the bot cannot pay it, never reaches the second mine, and the
# gate says so (and names the player it found stuck or fallen on the way).
#
# usage: autoplay_gate_catches.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"
need_python "to edit the level and run the balance tool"
copy_assets

python3 - "$work/assets/Prefabs/Levels/Level1.json" <<'PY' || exit 1
import json, sys
path = sys.argv[1]
level = json.load(open(path))
mine1 = next(c for c in level["children"] if c.get("name") == "Mine1")
gate = next(c for c in mine1["children"] if c.get("name") == "Passageway")
gate["position"] = [15.5, 1.0, 6.0]  # past the fence, over nothing
json.dump(level, open(path, "w"))
PY

balance="$src/tools/balance.py"
python3 "$balance" run "$quarry" "$work/reports" --seeds 1 --jobs 1 --game-time 900 --assets "$work/assets" \
  || fail "the autoplay run did not finish cleanly"
if python3 "$balance" gate "$work/reports"/seed-1.json >"$work/gate.txt"; then
  cat "$work/gate.txt"
  fail "the gate passed a game whose passageway is off its ground"
fi
cat "$work/gate.txt"
grep -q "mine 2 reached: never reached" "$work/gate.txt" || fail "the gate should name the missed second mine"
grep -Eq "(stuck|fall) .*passageway" "$work/gate.txt" || fail "the gate should name the player stuck or fallen at the passageway"
echo "autoplay_gate_catches: ok"
