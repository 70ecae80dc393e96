#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the checks, the benchmarks and the Debian
# package need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  g++ cmake ninja-build pkg-config clang-format clang-tidy
  libgtest-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libfuse3-dev fuse3
  squashfs-tools e2fsprogs
  gddrescue libudev-dev
  libisofs-dev libudfread-dev libseccomp-dev xorriso genisoimage udftools python3-pycdlib
  clang libfuzzer-14-dev libclang-rt-14-dev
  libssl-dev hashdeep python3
  libqt6sql6-sqlite libqt6sql6-psql postgresql
  xvfb xauth fonts-liberation2 hyperfine dbus-daemon
  dpkg-dev desktop-file-utils appstream man-db groff-base lintian
)
# Only what is missing is installed (the package index updated first), so a second run starts
# at once and needs no network.
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
