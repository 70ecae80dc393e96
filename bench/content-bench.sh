#!/usr/bin/env bash
# Whole-process timings of the content commands (hyperfine) on the generated 900 MB tree:
#  1. verify against the tree's SHA-256 list beside `sha256sum -c` of the same list (target <= 0.6x);
#  2. verify beside orbitest-cli's own full scan of the tree (target <= 1.4x);
#  3. hash (a SHA-256 list of every file) beside the full scan (target <= 1.4x);
#  4. as root, 1. again with the page cache dropped before every run of either, since
#     orbitest-cli always reads from the disc and sha256sum may read from the cache.
# The list is made by sha256sum once, outside the tree, and given with --manifest.
# Usage: bench/content-bench.sh [BUILD_DIR] [TREE_DIR]   (defaults: build/release /tmp/orbitest-bench)
set -euo pipefail
build=${1:-build/release}
trees=${2:-/tmp/orbitest-bench}
cli=$(realpath "$build/cli/orbitest-cli")
make_tree=$build/bench/orbitest_make_tree
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)"; exit 2; }

# 300 dirs x 60 files x 50 kB, as cli-bench.sh makes it.
"$make_tree" "$trees/whole" 15 19 60 50000
list=$trees/whole.sha256
if [ ! -s "$list" ] || [ "$list" -ot "$trees/whole" ]; then
  (cd "$trees/whole" && find . -type f -print0 | sort -z | xargs -0 sha256sum) > "$list.tmp"
  mv "$list.tmp" "$list"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work   # no stored settings of the user's
disc="--map X=$trees/whole --drive X"
run() { hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/$1.json" "${@:2}" >/dev/null; }
mean() { python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]['mean'])" "$work/$1.json" "$2"; }
report() { python3 -c "import sys; a,b=float(sys.argv[2]),float(sys.argv[3]); print(f'{sys.argv[1]:<46} {a:8.3f} s {b:8.3f} s  x{a/b:.2f}  (target <= {sys.argv[4]})')" "$@"; }

# Each verify must pass: a failing one would not be the run meant to be timed.
"$cli" $disc verify --manifest "$list" >/dev/null
run verify "$cli $disc verify --manifest $list" "cd $trees/whole && sha256sum -c --quiet $list" "$cli $disc full"
run hash "$cli $disc hash --output $work/made.sha256" "$cli $disc full"
# orbitest-cli reads every file from the disc (it drops the file's cached pages first), while
# sha256sum -c above may read from the page cache. As root, the same comparison with every
# cache dropped before each run, so both read from the disc.
cold=false
if [ -w /proc/sys/vm/drop_caches ]; then
  cold=true
  hyperfine --runs "${RUNS:-5}" --prepare 'sync; echo 3 > /proc/sys/vm/drop_caches' --export-json "$work/cold.json" \
    "$cli $disc verify --manifest $list" "cd $trees/whole && sha256sum -c --quiet $list" >/dev/null
fi
cmp -s <(sort -k2 "$list" | sed 's#  \./#  #') <(sort -k2 "$work/made.sha256") \
  || echo "warning: hash wrote another list than sha256sum" >&2

echo "                                                orbitest   yardstick   ratio"
report "verify vs sha256sum -c, 900 MB tree" "$(mean verify 0)" "$(mean verify 1)" 0.6
report "verify vs full scan" "$(mean verify 0)" "$(mean verify 2)" 1.4
report "hash vs full scan" "$(mean hash 0)" "$(mean hash 1)" 1.4
if $cold; then
  report "verify vs sha256sum -c, both from the disc" "$(mean cold 0)" "$(mean cold 1)" 0.6
fi
