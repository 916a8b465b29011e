#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build needs and the machine lacks.
#   scripts/setup.sh        the build and its tests
#   scripts/setup.sh fuzz   also clang and libFuzzer, for scripts/fuzz.sh
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    nlohmann-json3-dev libsqlite3-dev libglm-dev libpugixml-dev
    libbullet-dev librecast-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libepoxy-dev libimgui-dev libstb-dev fonts-dejavu-core
    xvfb xauth libgl1-mesa-dri libglx-mesa0
)
if [ "${1:-}" = fuzz ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
