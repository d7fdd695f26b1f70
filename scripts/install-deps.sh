#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, when any is missing.
# With package names as arguments, installs only those (for example `clang` for make test-clang).
set -euo pipefail
# ccache: the build uses it when it is there, so that building a tree again (after make clean,
# or in another clone at the same path) takes seconds.
packages=(cmake ninja-build g++ make ccache clang-format qt6-base-dev qt6-serialport-dev
          libpulse-dev pkg-config qt6-tools-dev qt6-tools-dev-tools libqt6svg6 pulseaudio
          pulseaudio-utils xvfb xauth libgl-dev libqt6opengl6-dev)
[ $# -eq 0 ] || packages=("$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
