#!/usr/bin/env bash
# Bad flags, scripts and asset trees are refused with one clear message and a
# non-zero exit, never run as if they were fine.
#
# usage: app_hostile_input.sh <quarry-binary> <source-dir>
source "$2/tests/e2e/lib/common.sh"

# expect CODE WORD ARGS...: the run exits CODE and its message names WORD.
expect() {
  local want="$1" word="$2"; shift 2
  "$quarry" --headless --frames 2 "$@" >"$work/out" 2>"$work/err"
  local code=$?
  [ "$code" -eq "$want" ] || fail "$*: exit $code, expected $want: $(head -c 300 "$work/err")"
  grep -q -- "$word" "$work/err" || fail "$*: the message does not name $word: $(head -c 300 "$work/err")"
  [ "$(wc -c <"$work/err")" -lt 2000 ] || fail "$*: the message is $(wc -c <"$work/err") bytes long"
}

mkdir -p "$work/data"
d=(--data-dir "$work/data")
expect 2 --dt "${d[@]}" --dt nan
expect 2 --dt "${d[@]}" --dt inf
expect 2 --frames "${d[@]}" --frames 99999999999999999999
expect 2 --frames "${d[@]}" --frames -5
expect 2 --seed "${d[@]}" --seed -1
expect 2 --seed "${d[@]}" --seed 99999999999999999999999
expect 2 --scene "${d[@]}" --scene 2
expect 2 --data-dir --data-dir ""

# A huge script is refused unread; a bad line names its start only.
head -c $((5 << 20)) /dev/zero | tr '\0' 'x' >"$work/huge.txt"
expect 2 "huge.txt" "${d[@]}" --script "$work/huge.txt"
{ printf 'wait 0.1\n'; head -c 100000 /dev/zero | tr '\0' 'y'; printf '\n'; } >"$work/long.txt"
expect 2 "long.txt:2" "${d[@]}" --script "$work/long.txt"
# A long wait is long, not zero frames: the dump after it is never reached.
printf 'wait 1e10\ndump\n' >"$work/wait.txt"
"$quarry" --headless --frames 300 "${d[@]}" --script "$work/wait.txt" >"$work/out" 2>"$work/err" \
  || fail "wait 1e10 exited $?"
[ ! -s "$work/out" ] || fail "wait 1e10 ended at once: $(head -c 200 "$work/out")"

# Each asset the game cannot do without, missing: one message naming it.
for asset in Prefabs/Player/Player Prefabs/MineralLayer Scenes/Game; do
  rm -rf "$work/assets"
  copy_assets
  rm "$work/assets/$asset.json"
  expect 1 "$asset" "${d[@]}" --assets "$work/assets"
done
echo "app_hostile_input: ok"
