#!/usr/bin/env bash
# Whole-process timings (hyperfine) of verify of a BagIt bag of 100,000 small files beside verify
# of the same files against a plain sha256sum list (target <= 1.1x): what the bag costs besides
# its checksums (its tag files, the manifests read, the payload's completeness and Payload-Oxum).
# The bag is the generated tree below data/, its manifest made by sha256sum, its tag files as
# RFC 8493 has them; the plain list names the same files and is given with --manifest.
# Usage: bench/bag-bench.sh [BUILD_DIR] [TREE_DIR]   (defaults: build/release /tmp/orbitest-bench)
set -euo pipefail
build=${1:-build/release}
trees=${2:-/tmp/orbitest-bench}
cli=$(realpath "$build/cli/orbitest-cli")
make_tree=$build/bench/orbitest_make_tree
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)"; exit 2; }

# 1,000 dirs x 100 files x 2 kB.
bag=$trees/bag
"$make_tree" "$bag/data" 50 19 100 2000
list=$trees/bag.sha256
if [ ! -s "$bag/manifest-sha256.txt" ] || [ "$bag/manifest-sha256.txt" -ot "$bag/data" ]; then
  (cd "$bag" && find data -type f -print0 | sort -z | xargs -0 sha256sum) > "$trees/manifest.tmp"
  mv "$trees/manifest.tmp" "$bag/manifest-sha256.txt"
  printf 'BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n' > "$bag/bagit.txt"
  bytes=$(find "$bag/data" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  files=$(find "$bag/data" -type f | wc -l)
  printf 'Payload-Oxum: %s.%s\nBag-Software-Agent: bench/bag-bench.sh\n' "$bytes" "$files" > "$bag/bag-info.txt"
  (cd "$bag" && sha256sum bagit.txt bag-info.txt manifest-sha256.txt) > "$bag/tagmanifest-sha256.txt"
  cp "$bag/manifest-sha256.txt" "$list"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work   # no stored settings of the user's
disc="--map X=$bag --drive X"
# Both must pass: a failing one would not be the run meant to be timed. Without --manifest,
# verify finds the bag's bagit.txt in the root.
"$cli" $disc verify >/dev/null
"$cli" $disc verify --manifest "$list" >/dev/null
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/bag.json" \
  "$cli $disc verify" "$cli $disc verify --manifest $list" >/dev/null
python3 - "$work/bag.json" <<'EOF'
import json, sys
bag, plain = (r['mean'] for r in json.load(open(sys.argv[1]))['results'])
print("                                                orbitest   yardstick   ratio")
print(f"{'verify of a bag vs a sha256sum list, 100k files':<46} {bag:8.3f} s {plain:8.3f} s  x{bag/plain:.2f}  (target <= 1.1)")
EOF
