#!/usr/bin/env bash
# Builds the Debian package with cpack from a configured and built tree into a temporary folder
# and checks it: its name, that it holds exactly the files of package-files.txt below /usr, that
# its Depends, worked out by dpkg-shlibdeps, names the Qt 6 libraries, and that lintian finds
# neither an error nor a warning in it (an override must carry its reason in the package).
#   deb-contents.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (.ci/setup.sh installs it)"; exit 77; }
done
out=$(mktemp -d "${TMPDIR:-/tmp}/orbitest-deb-XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
deb="$out/orbitest_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$out")"

expected=$(grep -v '^#' "$source/tests/packaging/package-files.txt" | sed 's|^|usr/|' | sort)
listed=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)
[ "$listed" = "$expected" ] || fail "package files differ from package-files.txt:
$(diff <(echo "$expected") <(echo "$listed"))"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6core6 libqt6widgets6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = orbitest ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
# lintian keeps a scratch file of its own in $TMPDIR: in the folder removed at the end.
TMPDIR=$out lintian --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1 || { cat "$out/lintian.log"; fail "lintian"; }
echo "package $(basename "$deb"): ok"
echo "Depends: $depends"
