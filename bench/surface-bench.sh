#!/usr/bin/env bash
# Whole-process timings of the surface scan (hyperfine): a healthy 700 MB disc image (xorriso,
# Rock Ridge and Joliet) attached read-only to a loop device, scanned with its map beside
# `dd iflag=direct bs=64K` of the same device (target <= 1.1x), once by the scan's own classes
# (orbitest_surface_run) and once as the command (orbitest-cli surface --image, with its report).
# Root only (loop devices).
# Usage: bench/surface-bench.sh [BUILD_DIR] [WORK_DIR]   (defaults: build/release /tmp/orbitest-bench)
set -euo pipefail
build=${1:-build/release}
work=${2:-/tmp/orbitest-bench}/surface
surface=$(realpath "$build/bench/orbitest_surface_run")
cli=$(realpath "$build/cli/orbitest-cli")
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)"; exit 2; }
command -v xorriso >/dev/null || { echo "xorriso is needed (apt-get install xorriso)"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "run as root: the image is attached to a loop device"; exit 2; }

mkdir -p "$work/tree"
if [ ! -f "$work/disc.iso" ]; then
  for d in $(seq 1 20); do
    mkdir -p "$work/tree/dir$d"
    for f in $(seq 1 35); do head -c 1000000 /dev/urandom >"$work/tree/dir$d/file$f.bin"; done
  done
  xorriso -as mkisofs -quiet -R -J -o "$work/disc.iso" "$work/tree"
fi
loop=$(losetup -r -f --show "$work/disc.iso")
trap 'losetup -d "$loop"' EXIT
echo "image: $(stat -c %s "$work/disc.iso") bytes on $loop"

hyperfine --runs "${RUNS:-5}" --export-json "$work/surface.json" \
  "$surface $loop" "dd if=$loop of=/dev/null iflag=direct bs=64K status=none" \
  "XDG_CONFIG_HOME=$work HOME=$work $cli --map X=$work --drive X --json surface --image $loop >/dev/null" >/dev/null
python3 - "$work/surface.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))['results']
a, b, c = r[0]['mean'], r[1]['mean'], r[2]['mean']
print(f"surface scan with map        {a:8.3f} s")
print(f"dd iflag=direct bs=64K       {b:8.3f} s")
print(f"orbitest-cli surface --json  {c:8.3f} s")
print(f"ratio                        x{a/b:.2f}  (target <= 1.1)")
print(f"ratio of the command         x{c/b:.2f}  (target <= 1.1)")
PY
