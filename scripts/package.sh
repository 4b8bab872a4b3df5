#!/bin/bash
# Builds Quorix and makes its Debian package from the install rule (CPack), as
# ${QUORIX_BUILD_DIR:-build}/quorix_<version>_<arch>.deb. Install it with
#   sudo apt-get install ./build/quorix_<version>_<arch>.deb
# which brings its dependencies and the fonts it recommends.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
BUILD=${QUORIX_BUILD_DIR:-build}
(cd "$BUILD" && cpack -G DEB)
ls "$BUILD"/quorix_*.deb
