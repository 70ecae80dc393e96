#!/usr/bin/env bash
# Builds the Qt-free tests (engine, commands, platform) with the address and undefined-
# behaviour sanitizers and runs them; the first report of either ends the test that made it
# with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan
cmake --build --preset asan-qt-free -j"$(nproc)"
ctest --preset asan-qt-free -j"$(nproc)"
