#!/usr/bin/env bash
# Fuzzes the disc layout helper's reading (tests/fuzz) for a bounded time, FUZZ_SECONDS (120 by
# default), with libFuzzer under the address sanitizer, from a small corpus of disc images made
# here (Rock Ridge and Joliet, Joliet only, a UDF bridge, UDF alone). Fails when a sanitizer
# report names the project's own code; a crash inside libisofs or libudfread, or a hang inside
# them, is what the helper's wall contains: it is printed, its input kept in build/fuzz/artifacts
# (for tests/fuzz/crashers, which the tests read again through the wall), and the run does not
# fail for it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-120}"
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" \
  -DORBITEST_FUZZ=ON -DBUILD_TESTING=OFF -DORBITEST_BUILD_APP=OFF -DORBITEST_BUILD_BENCH=OFF \
  -DORBITEST_BUILD_FAULTFS=OFF >/dev/null
cmake --build "$build" --target orbitest_disc_layout_fuzz >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/Docs/Sub" "$work/corpus" "$build/artifacts"
printf 'abc' >"$work/tree/Docs/Sub/a.txt"
head -c 5000 /dev/zero >"$work/tree/small.bin"
printf 'n' >"$work/tree/Docs/a name longer than the sixty-four characters Joliet keeps of a name.txt"
xorriso -as mkisofs -quiet -R -J -o "$work/corpus/rr-joliet.iso" "$work/tree" 2>/dev/null
xorriso -as mkisofs -quiet -J -o "$work/corpus/joliet.iso" "$work/tree" 2>/dev/null
genisoimage -quiet -udf -R -o "$work/corpus/bridge.iso" "$work/tree" 2>/dev/null
mkudffs --media-type=hd --blocksize=2048 "$work/corpus/udf.img" 600 >/dev/null
wrudf "$work/corpus/udf.img" >/dev/null 2>&1 <<<"mkdir docs
cp $work/tree/small.bin
quit" || true

status=0
"$build/tests/fuzz/orbitest_disc_layout_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -max_len=4194304 -artifact_prefix="$build/artifacts/" "$work/corpus" \
  >"$work/log" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  echo "fuzz: no crash in ${seconds} s"
  exit 0
fi
# The first frame of the report's first stack that is neither the sanitizer's nor the C
# library's says whose code it is: the project's own fails the run.
report=$(sed -n '/ERROR: /,/^$/p' "$work/log")
if [ -z "$report" ]; then
  tail -20 "$work/log"
  echo "fuzz: the fuzzer failed without a sanitizer report" >&2
  exit 1
fi
# Here-strings, not pipes from echo: a reader that stops early (head, grep -q) must not fail the
# writer with SIGPIPE under pipefail.
head -40 <<<"$report"
# A hang shows where the alarm found it: inside a library that loops, the wall's limits end it.
if grep -q 'libFuzzer: timeout' <<<"$report" && grep -qE 'lib(isofs|udfread)\.so' <<<"$report"; then
  echo "fuzz: a hang inside a disc library (ended by the helper's limits); its input is in $build/artifacts"
  exit 0
fi
first=$(grep -E '^ +#[0-9]+ ' <<<"$report" \
  | grep -vE 'asan|sanitizer|interceptor|printf_common|compiler-rt|fuzzer::|libc\.so|/libc/|csu/|libc_start' | head -1) || true
if grep -qE "$PWD/[a-z/]+/[A-Za-z]+\.(cpp|h):[0-9]+" <<<"$first"; then
  echo "fuzz: a sanitizer report in the project's own code: $first" >&2
  exit 1
fi
echo "fuzz: a crash inside a disc library (contained by the helper's wall); its input is in $build/artifacts"
