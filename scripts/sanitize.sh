#!/usr/bin/env bash
# Builds the tests below the window (every Qt-free layer, the catalogue, the settings, the command line and the
# end-to-end tests over faultfs and loop devices, orbitest-cli and faultfs with them) with the
# address and undefined-behaviour sanitizers and runs them; the first report of either ends the
# test that made it with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan
cmake --build --preset asan-tests -j"$(nproc)"
ctest --preset asan-tests -j"$(nproc)"
