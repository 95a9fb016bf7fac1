#!/usr/bin/env bash
# The manual pages made from the programs' --help (help2man): each has a
# SYNOPSIS naming its program, and tavrinexctl's holds the whole argument
# line of lighting as the tool's own help gives it.
#   man_pages_test.sh PAGES_FOLDER BIN_FOLDER
set -uo pipefail
pages="$1"
bin="$2"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A page's text with roff's escapes undone and all white space as one space.
plain() { zcat "$1" | sed 's/\\-/-/g; s/\\f[BIRP]//g; s/\\[,\/]//g' | tr -s ' \n' '  '; }

for program in tavrinex tavrinexctl tavrinex-vkbd; do
    page="$pages/$program.1.gz"
    if [[ ! -s "$page" ]]; then
        fail "no manual page $page"
        continue
    fi
    zcat "$page" | grep -A1 '^\.SH SYNOPSIS$' | grep -qx "\.B $program" ||
        fail "$program(1) has no SYNOPSIS naming $program"
done

usage="$("$bin/tavrinexctl" lighting --help |
    awk 'NR == 1 { sub(/^Usage: tavrinexctl /, ""); print; next } /^ *\|/ { print; next } { exit }' |
    tr -s ' \n' '  ')"
usage="${usage% }"
[[ "$usage" == lighting\ \[--profile\ N\]\ show\ \|*defaults ]] ||
    fail "tavrinexctl lighting --help gives no whole usage: \"$usage\""
plain "$pages/tavrinexctl.1.gz" | grep -qF "$usage" ||
    fail "tavrinexctl(1) lacks \"$usage\""
if [[ $failures -ne 0 ]]; then
    echo "$failures failures"
    exit 1
fi
echo "manual pages passed"
