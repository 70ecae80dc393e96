#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every C++ source of the repository in
# the ci build's compile_commands.json (configuring and building the ci preset first when there is
# no such build, as the Qt sources need their generated moc files). Fails, naming the places, on
# any finding. Usage: scripts/tidy.sh [-jN]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="-j$(nproc)"
[[ $# -gt 0 ]] && jobs="$1"
if [[ ! -f build/ci/compile_commands.json ]]; then
  cmake --preset ci
  cmake --build --preset ci "$jobs"
fi
runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14)
# Sources of the repository only: not the moc and autogen files under build/.
"$runner" -p build/ci "$jobs" -quiet "^$PWD/(?!build/).*\.cpp$"
echo "clang-tidy: no findings"
