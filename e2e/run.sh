#!/bin/bash
# Runs the end-to-end tests inside the current X display, with a window manager so that maximising,
# minimising and focus behave as on a desktop. Usage: e2e/run.sh [test files...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
wm_pid=
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  sleep 0.5
fi
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true' EXIT
# The test files themselves: Node.js 22 takes its arguments as files or patterns, no longer as folders.
if [ $# -eq 0 ]; then set -- e2e/tests/*.test.mjs; fi
node --test --test-concurrency=1 "$@"
