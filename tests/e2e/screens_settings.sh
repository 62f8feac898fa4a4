#!/usr/bin/env bash
# Sound switches end to end. With both switches off in the volume file nothing
# is heard, music or effects; with both on the music plays and digging is
# heard. The settings panel (pause menu, SETTINGS) flips them (and the
# camera shake and vibration switches beside them), writes the
# volume file byte for byte, and the next start reads it back. Esc opens and
# closes the pause menu; without --dev-keys the digit keys do nothing.
source "$2/tests/e2e/lib/common.sh"
need_python "to read the dump"

# play NAME DATA-DIR: runs $work/NAME.txt headless.
play() {
  "$quarry" --headless --seed 4 --script "$work/$1.txt" --data-dir "$2" >"$work/$1.out" 2>"$work/$1.err" \
    || fail "$1 exited $?: $(tail -3 "$work/$1.err")"
}

# Digging all the way: walk the pit floor for a while.
walk='stick 0 1 1.5
stick 1 0 1
stick 0 -1 1
dump'
mkdir -p "$work/off" "$work/on"
printf '{"MusicOn":0,"EffectOn":0}' >"$work/off/VolumeCfgMgr.Drag.Cfg"
printf '{"MusicOn":1,"EffectOn":1}' >"$work/on/VolumeCfgMgr.Drag.Cfg"
printf 'wait 1\n%s\n' "$walk" >"$work/off.txt"
cp "$work/off.txt" "$work/on.txt"
play off "$work/off"
play on "$work/on"

cat >"$work/panel.txt" <<'SCRIPT'
wait 0.5
key 2
key esc
wait 0.2
dump
press UICanvas/UIMenu(Clone)/Window/Settings
wait 0.2
dump
press UICanvas/UISettings(Clone)/Window/Music
dump
press UICanvas/UISettings(Clone)/Window/Sounds
press UICanvas/UISettings(Clone)/Window/Sounds
press UICanvas/UISettings(Clone)/Window/Sounds
press UICanvas/UISettings(Clone)/Window/Shake
press UICanvas/UISettings(Clone)/Window/Vibration
press UICanvas/UISettings(Clone)/Window/Vibration
dump
key esc
wait 0.2
key esc
wait 0.2
dump
SCRIPT
mkdir -p "$work/panel"
play panel "$work/panel"
cp "$work/panel/VolumeCfgMgr.Drag.Cfg" "$work/after-panel.cfg"
printf 'wait 0.5\ndump\n' >"$work/again.txt"
play again "$work/panel"

python3 - "$work" <<'PY' || exit 1
import sys
import dump
from dump import fail
work = sys.argv[1]
[off] = dump.read(f"{work}/off.out")
[on] = dump.read(f"{work}/on.out")
if off["sound"]["heard"] or off["sound"]["audible"]:
    fail(f"switches off, yet something was heard: {off['sound']}")
if off["sound"]["musicVolume"] != 0 or off["sound"]["effectVolume"] != 0:
    fail(f"switches off should mean silent sources: {off['sound']}")
if "Music" not in on["sound"]["audible"] or on["sound"]["heard"].get("Dig", 0) < 1:
    fail(f"switches on: the music should play and digging be heard: {on['sound']}")
if abs(on["sound"]["musicVolume"] - 0.2) > 1e-6 or abs(on["sound"]["effectVolume"] - 0.2) > 1e-6:
    fail(f"a switch that is on plays at 0.2: {on['sound']}")

menu, settings, music_off, effects_off, closed = dump.read(f"{work}/panel.out")
if menu["screens"] != ["UIMenu(Clone)"] or menu["timeScale"] != 0.0:
    fail(f"Esc should open the pause menu and stop the game: {menu}")
if menu["money"] != 0:
    fail(f"without --dev-keys key 2 must not add money: {menu['money']}")
if settings["screens"] != ["UIMenu(Clone)", "UISettings(Clone)"]:
    fail(f"SETTINGS should open its panel over the menu: {settings['screens']}")
if music_off["sound"]["musicVolume"] != 0 or "Music" in music_off["sound"]["audible"]:
    fail(f"music switched off should fall silent at once: {music_off['sound']}")
if effects_off["sound"]["effectVolume"] != 0:
    fail(f"effects switched off three times should be off: {effects_off['sound']}")
if closed["screens"] or closed["timeScale"] != 1.0:
    fail(f"Esc twice should close the settings, then the menu: {closed}")
text = open(f"{work}/after-panel.cfg", "rb").read()
if text != b'{"MusicOn":0,"EffectOn":0,"ShakeOn":0,"HapticsOn":1}':
    fail(f"the panel should write the volume file exactly, got {text!r}")
[again] = dump.read(f"{work}/again.out")
if again["sound"]["musicVolume"] != 0 or again["sound"]["effectVolume"] != 0 or again["sound"]["audible"]:
    fail(f"the next start should read the switches back: {again['sound']}")
PY
echo "ok"
