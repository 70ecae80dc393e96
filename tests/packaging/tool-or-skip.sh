#!/usr/bin/env bash
# tool-or-skip.sh TOOL ARGS...: runs TOOL, or reports a skip (exit 77) when it is not installed.
command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed (.ci/setup.sh installs it)"; exit 77; }
exec "$@"
