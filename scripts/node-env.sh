#!/bin/bash
# The Node.js that builds and tests the front end: the machine's own when it satisfies the locked tools
# (scripts/node-satisfies-lock.mjs), otherwise the release pinned here, which scripts/install-deps.sh
# installs from the npm registry's `node` package into .tools/node of the checkout. The machine's Node is
# never replaced.
#
# Sourced by the scripts that run node or npm, it puts the pinned release first on PATH when that is the
# one to use. Run, it prints the folder of the node to use, or fails saying why; or runs a command with it:
#   scripts/node-env.sh --bin-dir
#   scripts/node-env.sh --run COMMAND [ARG...]

QUORIX_NODE_VERSION=22.23.3
_quorix_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUORIX_NODE_PREFIX="$_quorix_root/.tools/node"
QUORIX_NODE_BIN="$QUORIX_NODE_PREFIX/node_modules/.bin"

# Whether the node at $1 runs and satisfies the locked tools.
quorix_node_fits() {
  [ -x "$1" ] && "$1" "$_quorix_root/scripts/node-satisfies-lock.mjs" 2>/dev/null
}

# Whether the pinned release is installed.
quorix_pinned_node_installed() {
  [ "$("$QUORIX_NODE_BIN/node" --version 2>/dev/null)" = "v$QUORIX_NODE_VERSION" ]
}

# The folder of the node to use; nothing when neither the machine's nor the pinned one is there.
quorix_node_bin_dir() {
  local own
  own=$(command -v node 2>/dev/null || true)
  if [ -n "$own" ] && [ "$own" != "$QUORIX_NODE_BIN/node" ] && quorix_node_fits "$own"; then
    dirname "$own"
  elif quorix_pinned_node_installed; then
    echo "$QUORIX_NODE_BIN"
  fi
}

quorix_use_node() {
  if [ "$(quorix_node_bin_dir)" = "$QUORIX_NODE_BIN" ]; then
    case ":$PATH:" in *":$QUORIX_NODE_BIN:"*) ;; *) export PATH="$QUORIX_NODE_BIN:$PATH" ;; esac
    # The release binary carries its own certificate authorities; Debian's node and npm trust the system's,
    # which is what a machine behind its own authority (a company proxy) has set up.
    if [ -z "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f /etc/ssl/certs/ca-certificates.crt ]; then
      export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
    fi
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  dir=$(quorix_node_bin_dir)
  if [ -z "$dir" ]; then
    echo "no Node.js that satisfies the front end's locked tools; scripts/install-deps.sh installs one" >&2
    exit 1
  fi
  case "${1:-}" in
    --bin-dir) echo "$dir" ;;
    --run) shift; quorix_use_node; exec "$@" ;;
    *) echo "usage: $0 --bin-dir | --run COMMAND [ARG...] (or source it)" >&2; exit 2 ;;
  esac
else
  quorix_use_node
fi
