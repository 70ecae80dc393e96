#!/usr/bin/env bash
# Installs the build dependencies, builds the optimised programs, makes the Debian package
# build/release/orbitest_<version>_<arch>.deb and installs it with apt (as root, or with sudo).
# Remove it again with: apt remove orbitest
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/setup.sh
cmake --preset release
cmake --build --preset release -j"$(nproc)"
(cd build/release && cpack -G DEB)
package=$(ls -t build/release/orbitest_*.deb | head -n 1)
if [ "$(id -u)" -eq 0 ]; then
  apt-get install -y "./$package"
else
  sudo apt-get install -y "./$package"
fi
