#!/usr/bin/env bash
# Builds the fuzz harnesses (clang, libFuzzer, ASan, UBSan; their own build in
# build-fuzz, apart from the game's builds) and runs each for a while:
#   fuzz_save    the save and volume readers, the load's bounds, the writer
#   fuzz_prefab  prefab data built into live objects
# Each starts from its corpus kept in the tree (fuzz/corpus/save and volume,
# fuzz/corpus/prefab, plus assets/Prefabs), so a run goes on where the last
# kept one left off. New inputs go to build-fuzz/corpus-*, crashes to
# build-fuzz/crash-*. With FUZZ_KEEP=1 the new inputs that reach new code are
# merged into the kept corpus (libFuzzer's -merge=1, inputs of up to 16 KB, so
# it stays small): commit them.
#
# usage: [FUZZ_KEEP=1] scripts/fuzz.sh [SECONDS-PER-HARNESS]   (default 20; make fuzz: 600)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
out="${FUZZ_BUILD:-build-fuzz}"
command -v clang++ >/dev/null || { echo "fuzz: clang++ is needed (scripts/install-deps.sh)"; exit 1; }
cmake -S cmake/fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
# Quiet unless the build fails: then its last lines say why.
if ! cmake --build "$out" -j "${JOBS:-2}" >"$out/build.log" 2>&1; then
  tail -30 "$out/build.log"
  echo "fuzz: the harnesses did not build"
  exit 1
fi

run() {  # run NAME KEPT-CORPUS SEED-DIRS...
  local name="$1" kept="$2"; shift 2
  mkdir -p "$out/corpus-$name" "$kept"
  # The first folder takes new inputs; the seeds are only read.
  if ! "$out/$name" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/crash-$name-" \
      "$out/corpus-$name" "$kept" "$@" >"$out/$name.log" 2>&1; then
    tail -40 "$out/$name.log"
    echo "fuzz: $name found a fault (input kept as $out/crash-$name-*)"
    return 1
  fi
  local runs
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.log" | grep -o '[0-9]*$' || echo '?')"
  echo "fuzz: $name: $runs runs in ${seconds} s, no fault"
  if [ -n "${FUZZ_KEEP:-}" ]; then
    # Inputs kept in the tree stay under 16 KB, so the corpus stays small.
    "$out/$name" -merge=1 -max_len=16384 -timeout=10 -rss_limit_mb=2048 "$kept" "$out/corpus-$name" \
      >"$out/$name.merge.log" 2>&1 || { tail -20 "$out/$name.merge.log"; return 1; }
    echo "fuzz: $name: $kept holds $(find "$kept" -type f | wc -l) inputs, $(du -sh "$kept" | cut -f1)"
  fi
}
run fuzz_save fuzz/corpus/save fuzz/corpus/volume
run fuzz_prefab fuzz/corpus/prefab assets/Prefabs
