#!/bin/bash
# Everything the game printed in the end-to-end scripts, to show that a change
# keeps behaviour: run it with the binary before and after the change, then
# `diff -r BEFORE AFTER` must print nothing.
#
#   tools/e2e_outputs.sh QUARRY SOURCE_DIR OUT_DIR [NAME_REGEX]
#
# Each script of SOURCE_DIR/tests/e2e runs with a stand-in for QUARRY that
# runs the real one and keeps its arguments and standard output, run after
# run, in OUT_DIR/<script>.log (temporary paths and SOURCE_DIR written as
# placeholders). Scripts that need a display skip without one; the bot's
# gate, the package and desktop-install scripts are left out (slow, or not
# about the game's output).
set -u
[ $# -ge 3 ] || { sed -n '2,14p' "$0" >&2; exit 2; }
bin=$(readlink -f "$1")
src=$(readlink -f "$2")
mkdir -p "$3"
out=$(readlink -f "$3")
re=${4:-.}
rm -f "$out"/*.log "$out"/*.status
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for script in "$src"/tests/e2e/*.sh; do
  name=$(basename "$script" .sh)
  echo "$name" | grep -Eq "$re" || continue
  case $name in autoplay_gate | autoplay_gate_catches | package | desktop) continue ;; esac
  cat > "$work/quarry" << WRAP
#!/bin/bash
printf '### %s\n' "\$(printf '%q ' "\$@" | sed -e 's#$src#SRC#g' -e 's#/tmp/[^ ]*#TMP#g')" >> "$out/$name.log"
# exec keeps the process id, so scripts that signal the game reach it.
exec "$bin" "\$@" > >(tee -a "$out/$name.log")
WRAP
  chmod +x "$work/quarry"
  bash "$script" "$work/quarry" "$src" > "$work/script-out" 2>&1
  code=$?
  echo "$code" > "$out/$name.status"
  case $code in 0) echo "pass $name" ;; 77) echo "skip $name" ;; *) echo "FAIL($code) $name" ;; esac
done
