#!/usr/bin/env bash
# Installs the build dependencies, builds the optimised program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/setup.sh
cmake --preset release
cmake --build --preset release -j"$(nproc)"
if [ -x build/release/app/orbitest ]; then
  exec build/release/app/orbitest "$@"
fi
exec build/release/cli/orbitest-cli "${@:---drives}"
