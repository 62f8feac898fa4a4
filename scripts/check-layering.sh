#!/usr/bin/env bash
# Checks the layering of src/ (see docs/architecture.md):
#   - the engine (src/platform/) includes no game or app code;
#   - the game and the app include only public engine headers, never an
#     engine internal, and of third-party headers only GLM (the engine's math
#     vocabulary); the app may also use its command-line parser;
#   - a public engine header exposes no third-party library but GLM, and the
#     JSON facility's own JSON types;
#   - a game or app file includes game headers only of its own folder and of
#     the folders below it in the order of cmake/game_layers.txt (folders of
#     one line include none of each other), and every game folder has a place
#     in that order.
# Usage: check-layering.sh [source root, default: the repository's src/]
#                          [order file, default: the repository's cmake/game_layers.txt]
# Prints one line per fault and exits 1 when there is any.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="${1:-$here/../src}"
order="$(cd "$(dirname "${2:-$here/../cmake/game_layers.txt}")" && pwd)/$(basename "${2:-game_layers.txt}")"
cd "$src"

# The rank of every folder of the order: its line, counted from 1. Lines
# "allow FILE HEADER" name the includes against the order still to be turned
# around: each passes, and one that is no longer there is a fault (the list
# only shrinks).
declare -A rank=() allowed=()
n=0
while IFS= read -r text; do
  text="${text%%#*}"
  read -ra names <<<"$text"
  [ "${#names[@]}" -gt 0 ] || continue
  if [ "${names[0]}" = allow ]; then
    allowed["${names[1]:-}|${names[2]:-}"]=unused
    continue
  fi
  n=$((n + 1))
  for name in "${names[@]}"; do rank[$name]=$n; done
done <"$order"

# Reports an include against the order unless it is on the allowed list.
against_order() {
  if [ -n "${allowed["$file|$header"]:-}" ]; then
    allowed["$file|$header"]=used
  else
    fault "$1" "$2"
  fi
}

# Engine headers that only the engine may include.
is_internal() { [[ "$1" == *_internal.h || "$1" == */bullet_includes.h ]]; }
# A C++ standard library header: <vector>, <cstdint>, ...
is_standard() { [[ "$1" =~ ^(experimental/)?[a-z_0-9]+$ ]]; }

faults=0
declare -A unplaced=()
fault() {
  echo "$1: $2"
  faults=$((faults + 1))
}

# Prints "line<TAB>quote<TAB>header" for every #include of a file.
includes() {
  awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^">]+[">]/) {
         s = substr($0, RSTART, RLENGTH); sub(/^[ \t]*#[ \t]*include[ \t]*/, "", s)
         print FNR "\t" substr(s, 1, 1) "\t" substr(s, 2, length(s) - 2) }' "$1"
}

while IFS= read -r -d '' file; do
  case "$file" in
    platform/*) layer=engine ;;
    app/*) layer=app ;;
    *) layer=game ;;
  esac
  folder="${file%%/*}"
  if [ "$layer" != engine ] && [ "$folder" != "$file" ] && [ -z "${rank[$folder]:-}" ] &&
    [ -z "${unplaced[$folder]:-}" ]; then
    unplaced[$folder]=1
    fault "$file" "$folder/ has no place in the order of the game's folders ($(basename "$order"))"
  fi
  while IFS=$'\t' read -r line quote header; do
    where="$file:$line"
    if [ "$quote" = '"' ]; then
      top="${header%%/*}"
      if [ "$layer" = engine ] && [ "$top" != platform ]; then
        fault "$where" "the engine includes \"$header\" from outside src/platform/"
      elif [ "$layer" != engine ] && [ "$top" = platform ] && is_internal "$header"; then
        fault "$where" "\"$header\" is an engine internal"
      elif [ "$layer" != engine ] && [ "$top" != platform ] && [ "$top" != "$folder" ] &&
        [ "$header" != "$top" ] && [ -n "${rank[$folder]:-}" ]; then
        if [ -z "${rank[$top]:-}" ]; then
          fault "$where" "\"$header\": $top/ has no place in the order of the game's folders"
        elif [ "${rank[$top]}" -gt "${rank[$folder]}" ]; then
          against_order "$where" "\"$header\": $top/ is above $folder/ in the order of the game's folders"
        elif [ "${rank[$top]}" -eq "${rank[$folder]}" ]; then
          against_order "$where" "\"$header\": $top/ shares its rank with $folder/ in the order of the game's folders"
        fi
      fi
      continue
    fi
    is_standard "$header" && continue
    [[ "$header" == glm/* ]] && continue
    case "$layer" in
      engine)
        if [[ "$file" == *.h ]] && ! is_internal "$file" &&
          ! [[ "$file" == platform/json/json.h && "$header" == nlohmann/* ]]; then
          fault "$where" "public engine header exposes <$header>"
        fi
        ;;
      app) [[ "$header" == CLI/* ]] || fault "$where" "the app includes <$header>: use the engine" ;;
      game) fault "$where" "game code includes <$header>: use the engine" ;;
    esac
  done < <(includes "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%P\0' | sort -z)

for entry in "${!allowed[@]}"; do
  if [ "${allowed[$entry]}" = unused ]; then
    fault "${entry%%|*}" "allowed to include \"${entry#*|}\" against the order, but no longer does: take it off the list in $(basename "$order")"
  fi
done

if [ "$faults" -gt 0 ]; then
  echo "$faults layering fault(s)"
  exit 1
fi
echo "layering: clean"
