#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need. Quick when they
# are all there already: apt is only asked for what is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-webchannel-dev libgl-dev
    libtinyxml-dev libmpg123-dev libcurl4-openssl-dev libsdl2-dev libzip-dev
    fonts-wqy-microhei
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool openbox x11-utils imagemagick
    sox libsox-fmt-mp3 lame mpg123 python3
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
