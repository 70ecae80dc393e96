#!/usr/bin/env bash
# Installs the build into a temporary prefix with `cmake --install` and checks that the installed
# programs run from there: every file of package-files.txt (and nothing else), both programs'
# --version, the HTML manual where the window looks for it (../share/orbitest/manual beside
# bin/), the manual pages through man, the desktop entry's program, and that every option and
# command of `orbitest-cli --help` is in its manual page, and every checksum list it names in both
# manuals.
#   installed-layout.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
prefix=$(mktemp -d "${TMPDIR:-/tmp}/orbitest-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=$(grep -v '^#' "$source/tests/packaging/package-files.txt" | sort)
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fail "installed files differ from package-files.txt:
$(diff <(echo "$expected") <(echo "$installed"))"

[ "$("$prefix/bin/orbitest-cli" --version)" = "orbitest-cli $version" ] || fail "orbitest-cli --version"
[ "$("$prefix/bin/orbitest" --version)" = "orbitest $version" ] || fail "orbitest --version"
manual=$(cd "$prefix/bin/../share/orbitest/manual" && pwd)/index.html
grep -q '<title>Orbitest manual</title>' "$manual" || fail "no manual at $manual"

# man finds the pages below the prefix and renders them without complaint.
for page in orbitest orbitest-cli; do
  found=$(MANPATH="$prefix/share/man" man -w "$page")
  [ "$found" = "$prefix/share/man/man1/$page.1.gz" ] || fail "man -w $page gives $found"
  warnings=$(zcat "$found" | groff -man -ww -z 2>&1) || fail "groff $page"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
done
text=$(MANPATH="$prefix/share/man" MANWIDTH=200 man orbitest-cli 2>/dev/null)
help=$("$prefix/bin/orbitest-cli" --help)
for word in $(grep -oE '^  (--[a-z][a-z-]*|[a-z][a-z-]+ )' <<<"$help" | tr -d ' ') \
            $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
  grep -qF -- "$word" <<<"$text" || fail "orbitest-cli.1 does not mention $word from --help"
done

# The checksum lists verify looks for come from one table in the program: --help names them, and
# so must both manuals.
names=$(sed -n '/the first of:/,/^  [-a-z]/p' <<<"$help" | sed '$d; s/.*the first of://' | tr ',' '\n' | tr -d ' ')
[ -n "$names" ] || fail "orbitest-cli --help names no checksum lists"
for name in $names; do
  grep -qF -- "$name" <<<"$text" || fail "orbitest-cli.1 does not name the checksum list $name"
  grep -qF -- "<code>$name</code>" "$manual" || fail "the manual does not name the checksum list $name"
done

# The desktop entry starts a program that is installed beside it.
exec_line=$(grep -m1 '^Exec=' "$prefix/share/applications/io.github.orbitest.Orbitest.desktop")
program=${exec_line#Exec=}
program=${program%% *}
[ -x "$prefix/bin/$program" ] || fail "the desktop entry's Exec=$program is not in bin/"
echo "installed layout: ok"
