#!/bin/bash
# Installs every Debian package that the build, the application and the tests need.
# Safe to run again: apt skips what is already there.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev nlohmann-json3-dev
  libsqlite3-dev libfontconfig-dev libpng-dev
  libgtest-dev googletest libbenchmark-dev
  # sanitizer build and fuzz targets (libFuzzer and the sanitizer runtimes; llvm for symbolized traces)
  clang libclang-rt-dev llvm
  # run and test
  xvfb xauth webkit2gtk-driver x11-utils xdotool imagemagick openbox xdg-utils
  # the keyboard tests read the X server's Caps Lock state (xset q)
  x11-xserver-utils
  cups cups-client cups-bsd sqlite3 python3 curl ca-certificates
  # the printing tests' stock label printer queue: CUPS's sample ZPL driver (sample.drv, with rastertolabel
  # from cups) and the image filter that turns a picture job into its raster
  cups-common cups-filters
  fonts-liberation zbar-tools
  # the printed-barcode test reads the digits under EAN-13 and UPC-A back from the decoded job
  tesseract-ocr
  # install and package: the launcher and metadata checks, dpkg-shlibdeps for the package's dependencies
  desktop-file-utils appstream dpkg-dev file
  # fonts that draw Chinese, Japanese, Korean and emoji (the package recommends them too)
  fonts-noto-cjk fonts-noto-color-emoji
)

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
