#!/usr/bin/env bash
# Whole-process timings of orbitest-cli (start-up included) with hyperfine:
#  1. a full scan of the generated 900 MB tree beside the bare 2048-byte walk that drops each
#     file's cached pages first, as the full scan does (target <= 1.25x), and beside the walk
#     that reads the warm cache (the difference is what reading the disc costs);
#  2. compare-size of a 60,000-entry tree with itself beside a size scan of it (target <= 2.5x);
#  3. the same compare over twice the entries (target: about twice the time).
# Usage: bench/cli-bench.sh [BUILD_DIR] [TREE_DIR]   (defaults: build/release /tmp/orbitest-bench)
set -euo pipefail
build=${1:-build/release}
trees=${2:-/tmp/orbitest-bench}
cli=$build/cli/orbitest-cli
bare=$build/bench/orbitest_bare_walk
make_tree=$build/bench/orbitest_make_tree
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)"; exit 2; }

# 300 dirs x 60 files x 50 kB; 60,000 and 120,000 entries of small files for the compare.
"$make_tree" "$trees/whole" 15 19 60 50000
"$make_tree" "$trees/e60k" 20 29 99 2000
"$make_tree" "$trees/e120k" 40 29 99 2000

config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME=$config   # no stored settings of the user's
run() { hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$config/$1.json" "${@:2}" >/dev/null; }
mean() { python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]['mean'])" "$config/$1.json" "$2"; }
report() { python3 -c "import sys; a,b=float(sys.argv[2]),float(sys.argv[3]); print(f'{sys.argv[1]:<52} {a:8.3f} s {b:8.3f} s  x{a/b:.2f}')" "$@"; }

run full "$cli --map X=$trees/whole --drive X full" "$bare $trees/whole full" "$bare $trees/whole full-medium"
run compare "$cli --map X=$trees/e60k --map Y=$trees/e60k --drive X --reference 'Y:\\' compare-size" \
            "$cli --map X=$trees/e60k --drive X size"
run double "$cli --map X=$trees/e120k --map Y=$trees/e120k --drive X --reference 'Y:\\' compare-size"

echo "                                                       orbitest   yardstick  ratio"
report "full scan, 900 MB tree vs bare walk from the disc" "$(mean full 0)" "$(mean full 2)"
report "full scan vs bare walk from the warm cache" "$(mean full 0)" "$(mean full 1)"
report "compare-size, 60k entries vs size scan of it" "$(mean compare 0)" "$(mean compare 1)"
report "compare-size, 120k entries vs 60k entries" "$(mean double 0)" "$(mean compare 0)"
