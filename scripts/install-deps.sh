#!/bin/bash
# Installs every Debian package that the build, the application and the tests need, and a Node.js for the
# front end where the machine's own is too old (scripts/node-env.sh). Safe to run again: it skips what is
# already there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev nlohmann-json3-dev
  libsqlite3-dev libfontconfig-dev libpng-dev libcups2-dev
  libgtest-dev googletest libbenchmark-dev
  # the C++ layout check (scripts/check-format.sh)
  clang-format
  # sanitizer build and fuzz targets (libFuzzer and the sanitizer runtimes; llvm for symbolized traces)
  clang libclang-rt-dev llvm
  # run and test
  xvfb xauth webkit2gtk-driver x11-utils xdotool imagemagick openbox xdg-utils
  # the keyboard tests read the X server's Caps Lock state (xset q)
  x11-xserver-utils
  # the page-life tests keep every processor busy beside the application
  stress-ng
  cups cups-client cups-bsd sqlite3 python3 curl ca-certificates
  # the printing tests' stock label printer queue: CUPS's sample ZPL driver (sample.drv, with rastertolabel
  # from cups) and the image filter that turns a picture job into its raster
  cups-common cups-filters
  fonts-liberation zbar-tools
  # the printed-barcode test reads the digits under EAN-13 and UPC-A back from the decoded job
  tesseract-ocr
  # install and package: the launcher and metadata checks, dpkg-shlibdeps for the package's dependencies
  # and dpkg-buildflags for the hardening flags, and lintian for the package
  desktop-file-utils appstream dpkg-dev file lintian
  # fonts that draw Chinese, Japanese, Korean and emoji (the package recommends them too)
  fonts-noto-cjk fonts-noto-color-emoji
)

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi

# A plain Debian 12 has Node.js 18, below the front end's tools: Debian's npm then fetches the pinned
# release. A machine with a Node.js of its own keeps it, and its npm.
need_node=
if [ -z "$(quorix_node_bin_dir)" ]; then
  need_node=1
  command -v npm >/dev/null || PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

if [ -n "$need_node" ] && [ -z "$(quorix_node_bin_dir)" ]; then
  package=$(quorix_node_package) || {
    echo "install-deps: no Node.js release is pinned for this machine's CPU ($(uname -m)); install a Node.js" \
      "that satisfies the front end's tools (see scripts/node-satisfies-lock.mjs) and run this again" >&2
    exit 1
  }
  echo "install-deps: installing Node.js $QUORIX_NODE_VERSION ($package) into $QUORIX_NODE_PREFIX" >&2
  # The binary's own package, fetched but never run by npm (the registry's `node` package would run an
  # install script that fetches further packages unpinned), and kept only with the pinned sha512.
  download=$(mktemp -d)
  trap 'rm -rf "$download"' EXIT
  # The Debian npm on Debian's node trusts the system's certificate authorities already.
  (cd "$download" && npm pack --ignore-scripts --silent --loglevel=error "$package@$QUORIX_NODE_VERSION" >/dev/null)
  quorix_install_node_tarball "$download/$package-$QUORIX_NODE_VERSION.tgz" "$(quorix_node_integrity "$package")" ||
    { echo "install-deps: Node.js $QUORIX_NODE_VERSION was not installed" >&2; exit 1; }
fi
