#!/usr/bin/env bash
# Builds the tests where two threads meet (the window's, the session's worker and the commands'
# content pipeline) with the thread sanitizer and runs them; a data race fails the test that
# made it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset tsan
cmake --build --preset tsan -j"$(nproc)"
ctest --preset tsan -j"$(nproc)"
