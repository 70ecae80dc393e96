#!/usr/bin/env bash
# Several drives at once against one drive alone (hyperfine, whole processes): three faultfs
# drives, each serving a 16 MiB file whose every read waits a millisecond (a slow drive: about
# 2 MB/s through FUSE here), scanned in full by one orbitest-cli run over all three beside a run
# over one of them (target <= 1.15x; measured 1.02x). Usage: bench/drives-bench.sh [BUILD_DIR]  (default build/release)
set -euo pipefail
build=${1:-build/release}
cli=$(realpath "$build/cli/orbitest-cli")
faultfs=$(realpath "$build/tools/faultfs/faultfs")
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)"; exit 2; }
[ -e /dev/fuse ] || { echo "faultfs needs /dev/fuse"; exit 2; }
work=$(mktemp -d)
cleanup() {
  for letter in E F G; do fusermount3 -u "$work/mnt$letter" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
maps=()
for letter in E F G; do
  mkdir -p "$work/src$letter" "$work/mnt$letter"
  head -c $((16 << 20)) /dev/urandom > "$work/src$letter/track.bin"
  echo "delay /track.bin ms=1" > "$work/plan$letter"
  "$faultfs" --source "$work/src$letter" --plan "$work/plan$letter" "$work/mnt$letter"
  maps+=(--map "$letter=$work/mnt$letter")
done
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
hyperfine --runs "${RUNS:-5}" --export-json "$work/drives.json" \
  "$cli ${maps[*]} --drive E --report $work/one.txt full" \
  "$cli ${maps[*]} --drive E --drive F --drive G --report $work/three-%L.txt full" >/dev/null
python3 - "$work/drives.json" <<'PY'
import json, sys
one, three = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
print(f"one drive alone      {one:7.3f} s")
print(f"three drives at once {three:7.3f} s   x{three / one:.2f}  (target <= 1.15)")
PY
