#!/usr/bin/env bash
# Formats every C++ file of src/, tests/ and bench/ by .clang-format, or with
# --check lists the files that do not follow it and exits 1 (changing nothing).
# Exits 77 (skipped) when clang-format is missing. CLANG_FORMAT picks the binary.
set -euo pipefail
cd "$(dirname "$0")/.."
tool="${CLANG_FORMAT:-clang-format}"
if ! command -v "$tool" >/dev/null; then
  echo "format: $tool not found (install clang-format)" >&2
  exit 77
fi
mapfile -d '' files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" != --check ]; then
  "$tool" -i --style=file "${files[@]}"
  exit 0
fi
# One run over all files; each difference is reported as "file:line:col: error: ...".
bad="$("$tool" --style=file --dry-run --Werror "${files[@]}" 2>&1 |
  sed -nE 's/^([^:]+):[0-9]+:[0-9]+: error:.*/\1/p' | sort -u)" || true
if [ -n "$bad" ]; then
  sed 's/^/not formatted: /' <<<"$bad"
  echo "$(wc -l <<<"$bad") file(s) differ from .clang-format: run 'make format'"
  exit 1
fi
echo "format: clean (${#files[@]} files)"
