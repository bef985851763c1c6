#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need. Safe to run again.
set -euo pipefail
pkgs=(
  build-essential clang cmake ninja-build pkg-config lld
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libqt6sql6 qt6-qpa-plugins
  libgl-dev libxkbcommon-dev
  libsqlite3-dev sqlite3 libjpeg62-turbo-dev libicu-dev
  libgtest-dev libgmock-dev googletest
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core
  cups-client cups-daemon printer-driver-cups-pdf poppler-utils libwmf-bin
  qt6-svg-dev libemf2svg-dev
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
