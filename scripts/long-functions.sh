#!/bin/sh
# Lists the functions longer than a limit (40 lines unless KYX_LONG_LINES says otherwise), longest first, and
# their count, so that a review can tell whether the screens keep to short builder steps.
# Usage: scripts/long-functions.sh [folder...]   (default: src app tools); needs Universal Ctags.
set -eu
cd "$(dirname "$0")/.."
limit="${KYX_LONG_LINES:-40}"
[ $# -gt 0 ] || set -- src app tools
ctags -R --languages=C++ --kinds-C++=f --fields=+ne -x --_xformat='%{input}|%{line}|%{end}|%{scope}::%{name}' "$@" |
    awk -F'|' -v limit="$limit" '$3 != "" { n = $3 - $2 + 1; if (n > limit) printf "%5d %s:%s %s\n", n, $1, $2, $4 }' |
    sort -rn | tee /dev/stderr | wc -l | sed 's/^/functions over '"$limit"' lines: /'
