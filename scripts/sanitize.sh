#!/bin/bash
# Builds the native code with AddressSanitizer and UndefinedBehaviorSanitizer into
# ${QUORIX_SANITIZE_DIR:-build-sanitize} (clang when installed, with the fuzz targets; else the default
# compiler) and runs the native tests there. Any finding fails the test that caused it.
# Usage: scripts/sanitize.sh [--build-only]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${QUORIX_SANITIZE_DIR:-build-sanitize}

if [ ! -f "$BUILD/CMakeCache.txt" ] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORIX_SANITIZE=ON -DQUORIX_BUILD_FUZZ=ON -DQUORIX_BUILD_APP=OFF -DQUORIX_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD"
[ "${1:-}" = --build-only ] && exit 0

source scripts/sanitizer-env.sh
# Whole stacks for every allocation, so that a leak is matched against the suppressions by what made it.
export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0}
echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
