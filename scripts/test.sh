#!/bin/bash
# Installs what is missing, builds everything and runs every test: the direction of the front end's imports,
# the front end's lint and the C++ layout, native (ctest, including the tests that need an X server or the
# private print server), the native tests under the sanitizers with a short run of every fuzz target, front
# end (vitest), and end to end through WebKitWebDriver.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
BUILD=${QUORIX_BUILD_DIR:-build}
source scripts/node-env.sh

echo "== front-end layers"
node scripts/check-frontend-layers.mjs

echo "== front-end lint"
(cd frontend && npm run --silent lint)

echo "== C++ layout"
./scripts/check-format.sh

echo "== native tests"
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"

# The native tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of
# every fuzz target from its seeds.
./scripts/sanitize.sh
./scripts/fuzz.sh 5

echo "== front-end tests"
(cd frontend && npm test)

echo "== end-to-end tests"
QUORIX_APP="$PWD/$BUILD/quorix" QUORIX_E2E_OUT="$PWD/$BUILD/e2e-out" \
  xvfb-run -a -s "-screen 0 1400x900x24" e2e/run.sh
