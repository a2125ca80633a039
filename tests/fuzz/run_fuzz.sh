#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer (when its sources changed) and runs it for a few seconds from
# its checked-in seeds. Usage: run_fuzz.sh CLANGXX SOURCE_ROOT WORK_DIR TARGET SECONDS "QT_CFLAGS" "QT_LIBS" SOURCES...
# A crash, a sanitizer report or a broken property fails the run; the input that did it is kept in WORK_DIR.
set -euo pipefail
clangxx=$1 root=$2 work=$3 target=$4 seconds=$5 qtcflags=$6 qtlibs=$7
shift 7
mkdir -p "$work/corpus-$target"
exe="$work/$target"
rebuild=0
[ -x "$exe" ] || rebuild=1
for s in "$root/tests/fuzz/$target.cpp" "$@"; do
  [ "$s" -nt "$exe" ] && rebuild=1
done
if [ $rebuild = 1 ]; then
  # Line tables are all a sanitizer's report needs to name the file and line; full debug information would only
  # lengthen the build, which on a clean clone is most of the test's time.
  # shellcheck disable=SC2086
  "$clangxx" -std=c++20 -O1 -gline-tables-only -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DQT_NO_DEBUG -I"$root/src" $qtcflags "$root/tests/fuzz/$target.cpp" "$@" $qtlibs -o "$exe"
fi
seeds="$root/tests/fuzz/seeds/${target%_fuzz}"
exec "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
  -artifact_prefix="$work/crash-$target-" "$work/corpus-$target" "$seeds"
