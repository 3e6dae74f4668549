#!/bin/sh
# Checks that the C++ files of src, tools, tests and bench are as
# clang-format makes them with the project's .clang-format.
#   check_format.sh SOURCE_DIR [CLANG_FORMAT]
# Exits 77 (skipped) without clang-format 14: other major versions lay the
# same code out differently, so their verdict says nothing about the style.
set -u
root=$1
program=${2:-clang-format}
wanted_major=14

if ! command -v "$program" >/dev/null 2>&1; then
  echo "check_format: skipped: $program is not installed"
  exit 77
fi
version=$("$program" --version 2>/dev/null | sed -n 's/.*clang-format version \([0-9][0-9]*\)\..*/\1/p')
if [ "$version" != "$wanted_major" ]; then
  echo "check_format: skipped: $program is version ${version:-unknown}; the style was recorded with clang-format $wanted_major"
  exit 77
fi

cd "$root" || exit 1
# The tracked files in a checkout; every file of the folders in a tree
# without git (an unpacked source archive).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files -- 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h' 'tests/*.cpp' 'tests/*.h' \
    'bench/*.cpp' 'bench/*.h')
else
  files=$(find src tools tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
fi
if [ -z "$files" ]; then
  echo "check_format: no C++ files found under $root" >&2
  exit 1
fi

# File names here never hold spaces, so word splitting is safe.
# shellcheck disable=SC2086
report=$("$program" --dry-run --Werror $files 2>&1)
status=$?
if [ $status -ne 0 ]; then
  echo "check_format: these files are not as clang-format makes them (run clang-format -i on them):" >&2
  printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/  \1/p' | sort -u >&2
  echo "the first places:" >&2
  printf '%s\n' "$report" | head -n 30 >&2
  exit 1
fi
echo "check_format: $(printf '%s\n' "$files" | wc -l) files formatted"
