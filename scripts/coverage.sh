#!/usr/bin/env bash
# Builds with gcov instrumentation, runs every test, and prints the line and
# branch coverage of src/ (needs gcovr: apt-get install gcovr).
#   scripts/coverage.sh [BUILD_DIR]     (default: build-coverage)
set -euo pipefail
if ! command -v gcovr >/dev/null; then
  echo "scripts/coverage.sh needs gcovr, which is not installed (Debian: apt-get install gcovr)" >&2
  exit 1
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-coverage}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="--coverage -O0" -DCMAKE_EXE_LINKER_FLAGS="--coverage" >/dev/null
cmake --build "$build" -j2
find "$build" -name '*.gcda' -delete
ctest --test-dir "$build" -j2 --output-on-failure
# CMake's compiler identification, under CMakeFiles/<version>/, was compiled
# with the coverage flags too but never ran, and its source is gone: left out
# of the search, so gcov is not asked about it at all.
options=(--root "$root" --filter "$root/src/" --object-directory "$build"
         --exclude-directories '.*/CMakeFiles/[0-9.]+'
         --exclude-throw-branches --exclude-unreachable-branches)
echo "== Lines not run, per file"
gcovr "${options[@]}" --txt --print-summary
echo "== Branches not taken, per file"
gcovr "${options[@]}" --txt --branches
