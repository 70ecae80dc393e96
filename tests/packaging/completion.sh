#!/usr/bin/env bash
# The bash completion of orbitest-cli, driven the way bash drives it: COMP_LINE and COMP_POINT
# as typed, COMP_WORDS split at blanks and at "=" (bash's COMP_WORDBREAKS), and the program
# named by its path, so the built orbitest-cli answers --help and --drives.
#   completion.sh COMPLETION_SCRIPT ORBITEST_CLI
set -uo pipefail
script=$1 program=$2
config=$(mktemp -d "${TMPDIR:-/tmp}/orbitest-completion-XXXXXX")
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/Orbitest" "$config/disc dir" "$config/disc2"
echo "X=$config/disc dir" >"$config/Orbitest/drives"
export XDG_CONFIG_HOME=$config

source "$script"
failures=0

# complete LINE: the candidates bash would get for LINE typed after the program's name.
complete_line()
{
  COMP_LINE="$program $1"
  COMP_POINT=${#COMP_LINE}
  local split=${COMP_LINE//=/ = }
  read -ra COMP_WORDS <<<"$split"
  [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _orbitest_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect()
{
  local line=$1 wanted=$2 got
  got=$(complete_line "$line")
  if [[ $got != "$wanted" ]]; then
    echo "FAIL: '$line' completes to '$got', not '$wanted'"
    failures=$((failures + 1))
  fi
}

[[ $(complete -p orbitest-cli) == "complete -F _orbitest_cli orbitest-cli" ]] \
  || { echo "FAIL: complete -p orbitest-cli: $(complete -p orbitest-cli 2>&1)"; failures=$((failures + 1)); }

expect "" "compare compare-content compare-size dirs full hash history info rescue size surface verify"
expect "--json co" "compare compare-content compare-size"
expect "--algorithm " "blake2b md5 sha1 sha256 sha512"
expect "--re" "--reference --report --retries"
expect "--no" "--no-catalogue --no-mark-zero"
# Drive letters from --drives: C:, the drives file's X: and a mapping typed before.
expect "--drive " "C X"
expect "--drive x" "X"
expect "--map Y=$config/disc2 --drive " "C X Y"
expect "--drive=" "C X"
expect "--turns " "1 2 3 4 5 6 7 8 9"
expect "--wait=" "1 2 3 4 5 6 7 8 9"
expect "--map Q=$config/disc" "$config/disc dir $config/disc2"
expect "--reference $config/disc2" "$config/disc2"
expect "--to $config/disc2" "$config/disc2"
expect "--only" "--only-damaged"
expect "--map-f" "--map-file"
expect "--image $config/Orbitest/dri" "$config/Orbitest/drives"
expect "--report $config/Orbitest/dri" "$config/Orbitest/drives"

# Every option --help lists is offered.
for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  [[ " $(complete_line "--") " == *" $option "* ]] || { echo "FAIL: $option is not offered"; failures=$((failures + 1)); }
done

[ "$failures" -eq 0 ] && echo "completion: ok"
exit $((failures > 0))
