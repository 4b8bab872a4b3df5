#!/bin/bash
# Installs what is missing, builds everything and starts Quorix.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
BUILD=${QUORIX_BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display; starting Quorix under xvfb-run" >&2
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$BUILD/quorix"
fi
exec "$BUILD/quorix"
