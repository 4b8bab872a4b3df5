#!/bin/bash
# Installs the front end's packages exactly as package-lock.json pins them, once per lock-file change.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
cd frontend
want=$(sha256sum package-lock.json | cut -d' ' -f1)
have=$(cat node_modules/.quorix-lock-hash 2>/dev/null || true)
if [ "$want" != "$have" ]; then
  npm ci --no-audit --no-fund
  echo "$want" > node_modules/.quorix-lock-hash
fi
