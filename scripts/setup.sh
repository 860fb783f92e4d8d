#!/usr/bin/env bash
# Installs what building and testing DorvaneQuillet needs on Debian 12, if
# anything is missing. Quick and silent when everything is there already.
set -euo pipefail

packages=(
  build-essential cmake
  qt6-base-dev qt6-qpa-plugins
  qt6-svg-dev # Qt6::Svg (libqt6svg6-dev) for the backtest's pictures
  fonts-noto-cjk
  libbenchmark-dev
)
# Only for looking at the windows without a desktop (scripts/screenshots.sh).
if [ "${DQ_WITH_SCREENSHOT_TOOLS:-0}" = 1 ]; then
  packages+=(xvfb xauth imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
