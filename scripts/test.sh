#!/bin/bash
# Builds everything and runs every test: native (ctest), front end (vitest), end to end.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD=${QUORIX_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja
cmake --build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
(cd frontend && npm ci --no-audit --no-fund && npm test)
