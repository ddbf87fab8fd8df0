#!/usr/bin/env bash
# Installs the Debian packages the build, the workbench and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  # The sanitizer build of the tests is made with clang and its runtimes.
  clang libclang-rt-dev
  qt6-base-dev libgl-dev
  libcurl4-openssl-dev ca-certificates
  libicu-dev zlib1g-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-xlrd python3-openpyxl python3-olefile python3-xlsxwriter
  # Decrypts the workbooks the library saves with a password.
  python3-msoffcrypto-tool
  # openpyxl reads pictures only with PIL.
  python3-pil
  unzip libxml2-utils tzdata locales
  # The Unicode Character Database the reading-order table is checked against.
  unicode-data
  xvfb xauth fonts-dejavu-core fonts-noto-cjk
  # The graphics back-end's tests measure Carlito, the metric twin of the
  # usual default font; the recorded advances come from HarfBuzz's hb-shape.
  fonts-crosextra-carlito libharfbuzz-bin
  # Multi-page and fax TIFF writing; pdfinfo and pdftoppm read the PDF
  # print jobs for the fixture scripts.
  libtiff-dev poppler-utils
  # GIF saving, and metafile pictures: libwmf plays WMF, libemf2svg turns EMF
  # into SVG, which QtSvg draws.
  libgif-dev libwmf-dev libemf2svg-dev qt6-svg-dev
  # Independent programs the fixture scripts in tests/fixtures ask for what
  # they make of the same files (the tests read the recorded answers).
  libreoffice-calc-nogui python3-uno gnumeric
  # Checks the PNG entries the picture store writes for GIF and TIFF pictures.
  pngcheck
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests check that number text ignores the process locale under a
# comma-decimal one; generate it when the machine lacks it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
