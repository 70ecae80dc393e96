#!/usr/bin/env bash
# Installs the build dependencies, builds everything with warnings as errors and runs every
# test (ctest prints "100% tests passed, 0 tests failed out of N" at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/setup.sh
cmake --preset ci
cmake --build --preset ci -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --preset ci -j"$(nproc)"
