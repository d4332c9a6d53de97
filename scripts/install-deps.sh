#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Orvane need.
set -euo pipefail
packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-serialport-dev
    libqt6webenginecore6-bin libgl-dev
    nlohmann-json3-dev libgtest-dev googletest libssl-dev qt6-declarative-dev
    xvfb xauth x11-utils fonts-dejavu-core python3 procps
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
