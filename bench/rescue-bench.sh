#!/usr/bin/env bash
# Whole-process timings of the rescue (hyperfine):
#  1. rescuing the generated healthy 900 MB tree into an empty folder beside `cp -r` of the same
#     tree, the page cache dropped and the target removed before every run of either (root
#     only; target <= 1.1x);
#  2. where faultfs can mount, one 64 MiB file with a slow area (every read of the 1 MiB in its
#     middle waits 2 s) beside the same file healthy, with a wait of 1 s;
#  3. there too, a 64 MiB file with a bad area (256 KiB) and a slow area beside GNU ddrescue
#     (`ddrescue -d -b 2048`, no retries) on the same file: time (target <= 1.5x) and bytes lost;
#  4. where loop devices can be set up too (root), a 64 MiB file on ext4 damaged in its block
#     device (the image served by faultfs, on a read-only loop device): a slow area (3 s a read)
#     just before a bad one, one bad area, scattered bad sectors, each beside `ddrescue -d -b 2048
#     -r0` on the same file: time (target <= 1.2x) and bytes lost (no more than ddrescue's).
# Usage: bench/rescue-bench.sh [BUILD_DIR] [TREE_DIR]   (defaults: build/release /tmp/orbitest-bench)
set -euo pipefail
build=${1:-build/release}
trees=${2:-/tmp/orbitest-bench}
rescue=$(realpath "$build/bench/orbitest_rescue_run")
make_tree=$build/bench/orbitest_make_tree
faultfs=$build/tools/faultfs/faultfs
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)"; exit 2; }
[ -w /proc/sys/vm/drop_caches ] || { echo "run as root: the page cache is dropped before every run"; exit 2; }

# 300 dirs x 60 files x 50 kB, as cli-bench.sh makes it.
"$make_tree" "$trees/whole" 15 19 60 50000
work=$(mktemp -d)
loop=
trap 'umount "$work/ext4" 2>/dev/null || true; [ -z "$loop" ] || losetup -d "$loop" 2>/dev/null || true
  fusermount3 -u "$work/imgmnt" 2>/dev/null || true; fusermount3 -u "$work/mnt" 2>/dev/null || true; rm -rf "$work"' EXIT
out=$trees/rescue-target
mean() { python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]['mean'])" "$work/$1.json" "$2"; }
report() { python3 -c "import sys; a,b=float(sys.argv[2]),float(sys.argv[3]); print(f'{sys.argv[1]:<46} {a:8.3f} s {b:8.3f} s  x{a/b:.2f}  (target <= {sys.argv[4]})')" "$@"; }

hyperfine --runs "${RUNS:-3}" --prepare "rm -rf $out; sync; echo 3 > /proc/sys/vm/drop_caches" \
  --export-json "$work/tree.json" "$rescue $trees/whole $out" "cp -r $trees/whole $out" >/dev/null
rm -rf "$out"
echo "                                                 rescue    cp -r       ratio"
report "healthy 900 MB tree, from the disk" "$(mean tree 0)" "$(mean tree 1)" 1.1

if [ -x "$faultfs" ] && [ -e /dev/fuse ]; then
  mkdir -p "$work/src" "$work/mnt"
  head -c $((64 << 20)) /dev/urandom > "$work/src/file.bin"
  echo "delay /file.bin ms=2000 offset=$((32 << 20)) length=$((1 << 20))" > "$work/plan"
  "$faultfs" --source "$work/src" --plan "$work/plan" "$work/mnt"
  hyperfine --runs 1 --prepare "rm -rf $work/out" --export-json "$work/slow.json" \
    "$rescue --wait 1 $work/mnt $work/out" "$rescue --wait 1 $work/src $work/out" >/dev/null || true
  python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print(f'64 MiB file, 1 MiB slow area (2 s a read):   {a:8.3f} s {b:8.3f} s  +{a-b:.1f} s')" \
    "$(mean slow 0)" "$(mean slow 1)"
  fusermount3 -u "$work/mnt"

  if command -v ddrescue >/dev/null; then
    { echo "read-fail /file.bin offset=$((16 << 20)) length=$((256 << 10))"
      echo "delay /file.bin ms=2000 offset=$((40 << 20)) length=$((1 << 20))"; } > "$work/plan"
    "$faultfs" --source "$work/src" --plan "$work/plan" "$work/mnt"
    hyperfine -i --runs 1 --prepare "rm -rf $work/out $work/dd.bin $work/dd.map" --export-json "$work/dd.json" \
      "$rescue --wait 1 $work/mnt $work/out" "ddrescue -d -b 2048 -r 0 -q $work/mnt/file.bin $work/dd.bin $work/dd.map" \
      >/dev/null || true
    rm -rf "$work/out"; "$rescue" --wait 1 "$work/mnt" "$work/out" | grep -o '[0-9]* Bytes lost' || true
    echo "ddrescue: $(( $(ddrescuelog -b 2048 -l'?*/-' "$work/dd.map" | wc -l) * 2048 )) Bytes lost (whole sectors)"
    fusermount3 -u "$work/mnt"
    report "bad and slow area vs ddrescue -d -b 2048" "$(mean dd 0)" "$(mean dd 1)" 1.5
  fi
fi

if [ -x "$faultfs" ] && [ -e /dev/fuse ] && command -v ddrescue >/dev/null && command -v debugfs >/dev/null \
  && [ "$(id -u)" = 0 ]; then
  cli=$(realpath "$build/cli/orbitest-cli")
  mkdir -p "$work/img" "$work/imgmnt" "$work/ext4" "$work/w"
  truncate -s 128M "$work/img/disc.img"
  mkfs.ext4 -q -F -b 4096 "$work/img/disc.img"
  mount -o loop "$work/img/disc.img" "$work/w"
  head -c $((64 << 20)) /dev/urandom > "$work/w/file.bin"
  sync; umount "$work/w"
  base=$(( $(debugfs -R "bmap /file.bin 0" "$work/img/disc.img" 2>/dev/null) * 4096 ))
  for case in slow-then-bad bad-area scattered; do
    case $case in
    slow-then-bad) { echo "delay /disc.img ms=3000 offset=$((base + (16 << 20))) length=$((256 << 10))"
                     echo "read-fail /disc.img offset=$((base + (16 << 20) + (256 << 10))) length=$((64 << 10))"; } > "$work/plan";;
    bad-area) echo "read-fail /disc.img offset=$((base + (20 << 20))) length=$((256 << 10))" > "$work/plan";;
    scattered) : > "$work/plan"
               for mib in 3 9 17 30 41 55; do echo "read-fail /disc.img offset=$((base + (mib << 20) + 4096)) length=8192" >> "$work/plan"; done;;
    esac
    "$faultfs" --source "$work/img" --plan "$work/plan" "$work/imgmnt"
    loop=$(losetup -r -f --show "$work/imgmnt/disc.img")
    mount -o ro,noload -t ext4 "$loop" "$work/ext4"
    hyperfine -i --runs 1 --prepare "rm -rf $work/out $work/dd.bin $work/dd.map; echo 3 > /proc/sys/vm/drop_caches" \
      --export-json "$work/ext4.json" \
      "$cli --map X=$work/ext4 --drive X --wait 1 rescue --to $work/out" \
      "ddrescue -d -b 2048 -r0 -q $work/ext4/file.bin $work/dd.bin $work/dd.map" >/dev/null || true
    lost=$(grep -o '[0-9]* Bytes lost' <("$cli" --map X="$work/ext4" --drive X --wait 1 rescue --to "$work/out") || true)
    report "ext4 on loop, $case, vs ddrescue -d -r0" "$(mean ext4 0)" "$(mean ext4 1)" 1.2
    echo "    lost: rescue $lost, ddrescue $(( $(ddrescuelog -b 2048 -l'?*/-' "$work/dd.map" | wc -l) * 2048 )) Bytes"
    umount "$work/ext4"; losetup -d "$loop"; loop=; fusermount3 -u "$work/imgmnt"
  done
fi
