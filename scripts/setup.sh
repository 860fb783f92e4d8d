#!/usr/bin/env bash
# Installs what DorvaneQuillet needs on Debian 12, if anything is missing.
# Quick and silent when everything is there already.
#
#   scripts/setup.sh           building, running and testing (the test command)
#   scripts/setup.sh run       building and running only (the run command)
#   scripts/setup.sh windows   building and running, and the Windows build
#                              under Wine (scripts/windows.sh)
#
# DQ_SKIP_INSTALL=1 installs nothing, for those who install packages
# themselves. Without root and without sudo the script prints the apt-get
# command to run as root, and stops.
set -euo pipefail

purpose="${1:-test}"

# Building and running the program.
packages=(
  build-essential cmake
  qt6-base-dev qt6-qpa-plugins
  qt6-svg-dev # Qt6::Svg (libqt6svg6-dev) for the backtest's pictures
  fonts-noto-cjk
  qt6-translations-l10n # Qt's own texts (context menus, buttons) in Chinese
  qt6-tools-dev qt6-l10n-tools # Qt6::LinguistTools: the backtest's terminal in Chinese
)

# Testing: the benchmark library, clang and its libFuzzer and sanitizer
# runtimes for the fuzz targets, and the tools that build and check the
# Linux package.
test_packages=(
  libbenchmark-dev
  clang-14 libclang-rt-14-dev
  dpkg-dev file
  desktop-file-utils appstream lintian
)

# The Windows build: the MinGW-w64 compilers, Wine drawing through Xvfb
# for the tests, the locale sources for the run under the Chinese code
# page, and NSIS for the setup program.
windows_packages=(
  g++-mingw-w64-x86-64-posix
  wine64
  xvfb xauth
  locales
  nsis
)

# Only for looking at the windows without a desktop (scripts/screenshots.sh).
screenshot_packages=(xvfb xauth imagemagick)

case "$purpose" in
  run) ;;
  test) packages+=("${test_packages[@]}") ;;
  windows) packages+=("${windows_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test|windows]" >&2
    exit 2
    ;;
esac
if [ "${DQ_WITH_SCREENSHOT_TOOLS:-0}" = 1 ]; then
  packages+=("${screenshot_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "${DQ_SKIP_INSTALL:-0}" = 1 ]; then
  echo "DQ_SKIP_INSTALL=1: not installing the missing packages ${missing[*]}" >&2
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "These packages are missing: ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  echo "or set DQ_SKIP_INSTALL=1 to go on without installing them." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
