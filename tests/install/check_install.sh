#!/usr/bin/env bash
# The installed program: installs the build (`tree`: `cmake --install` into a scratch prefix; `deb`: the
# Debian package made by CPack, installed with apt as root and removed afterwards), then checks that
# `--help` and `--version` print and exit without touching any data folder, and that a start with --demo
# finds its shipped files, makes its data root and waits at the log-on box.
# The VIN data file must be among the installed shipped files (a package made without scripts/fetch_vpic.sh would
# decode no VIN).
# Usage: check_install.sh tree|deb <build folder> [shipped files' folder relative to the program's folder]
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
shipped_relative=${3:-../../share/xoqkyx}
scratch=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ "$mode" = deb ] && dpkg-query -W xoqkyx >/dev/null 2>&1; then
    apt-get remove -y -qq xoqkyx >/dev/null 2>&1 || dpkg -r xoqkyx >/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case "$mode" in
  tree)
    cmake --install "$build" --prefix "$scratch/usr" >"$scratch/install.log"
    program="$scratch/usr/bin/XOQKYX" ;;
  deb)
    [ "$(id -u)" -eq 0 ] || fail "the package is installed as root"
    (cd "$scratch" && cpack -G DEB -B "$scratch/pkg" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log") ||
      { cat "$scratch/cpack.log" >&2; fail "cpack could not make the package"; }
    deb=$(ls "$scratch"/pkg/xoqkyx_*.deb)
    dpkg-deb --info "$deb" | sed -n '/Depends/p'
    # Libraries loaded on first use, not linked: the server's client library (when a workstation first connects to
    # a server), the barcode, spreadsheet, archive, cryptography, XML and style-sheet libraries.
    for library in libpq5 libzint2.11 libxlsxwriter4 libzip4 libssl3 libxml2 libxslt1.1; do
      dpkg-deb --field "$deb" Depends | grep -Eq "(^|, )${library//./\\.}( |,|\$)" ||
        fail "the package does not depend on $library"
    done
    dpkg-deb --field "$deb" Depends | grep -Eq "(^|, )libqt6network6( |,|\$)" ||
      fail "the package does not depend on Qt Network (for its network module)"
    apt-get install -y -qq "$deb" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "the package does not install"; }
    program=/usr/bin/XOQKYX ;;
  *) fail "unknown mode $mode" ;;
esac
[ -x "$program" ] || fail "$program is not installed"
# The plug-in host runs beside the real program, where the import looks for it.
[ -x "$(dirname "$(readlink -f "$program")")/kyx-plughost" ] || fail "the plug-in host is not installed beside the program"
# The network module (Qt Network, for the web services) lies beside the program, where the first web-service call
# loads it, with every library it needs; the program itself is not linked to Qt Network, which would load it at
# every start.
module="$(dirname "$(readlink -f "$program")")/libkyx_qtnet.so"
[ -f "$module" ] || fail "the network module is not installed beside the program"
! ldd "$module" | grep -q 'not found' || fail "a library of the network module is missing: $(ldd "$module" | grep 'not found')"
! readelf -d "$(readlink -f "$program")" | grep -q 'NEEDED.*libQt6Network' || fail "the program is linked to Qt Network"

# The VIN data, where the decoder looks for them: among the shipped files, held by the package.
vpic="$(dirname "$(readlink -f "$program")")/$shipped_relative/vpic/vpic.lite.db"
[ -f "$vpic" ] || fail "the VIN data file is not installed (vpic/vpic.lite.db among the shipped files): no VIN would decode"
[ "$(head -c 15 "$vpic")" = "SQLite format 3" ] || fail "the installed VIN data file $vpic is no SQLite database"
if [ "$mode" = deb ]; then
  dpkg -L xoqkyx | grep -Fqx "$(readlink -f "$vpic")" || fail "the package does not hold the VIN data file $vpic"
fi

# --help and --version: printed, exit 0, no data folder made.
mkdir -p "$scratch/home" "$scratch/common"
run_quiet() { env -i PATH=/usr/bin:/bin HOME="$scratch/home" KYX_COMMON_APPDATA="$scratch/common" "$program" "$@"; }
run_quiet --help | grep -q "^Usage: XOQKYX" || fail "--help does not print the usage"
run_quiet --version | grep -Eq "^XOQKYX [0-9]+(\.[0-9]+)+$" || fail "--version does not print the version"
[ -z "$(find "$scratch/home" "$scratch/common" -mindepth 1)" ] || fail "--help or --version touched a data folder"

# A start to the log-on box, on a virtual display (Xvfb, so that the window can be seen from outside) or where
# there is none on the offscreen platform: the shipped files are found (else the start stops with exit code 3),
# the data root is made with the demo company, and the program waits at its "Login" window.
data="$scratch/common/XOQKYX"
display_env=(QT_QPA_PLATFORM=offscreen)
if command -v Xvfb >/dev/null && command -v xwininfo >/dev/null; then
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$scratch/display" 2>/dev/null &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true; cleanup' EXIT
  for _ in $(seq 1 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  display_env=(DISPLAY=":$(cat "$scratch/display")" QT_QPA_PLATFORM=xcb)
fi
env -i PATH=/usr/bin:/bin HOME="$scratch/home" KYX_COMMON_APPDATA="$scratch/common" "${display_env[@]}" \
  "$program" AUTO --demo >"$scratch/out.log" 2>&1 &
pid=$!
at_login() {
  if [ "${display_env[0]#DISPLAY=}" != "${display_env[0]}" ]; then
    # The title holds a dash outside ASCII: xwininfo prints it only in a UTF-8 locale.
    env LC_ALL=C.UTF-8 "${display_env[0]}" xwininfo -root -tree 2>/dev/null | grep -q '"Login'
  else
    [ -f "$data/XOCONFIG.INI" ] && [ -d "$data/DATA" ] && sleep 3 && kill -0 "$pid" 2>/dev/null
  fi
}
reached=
deadline=$((SECONDS + 120))
while [ $SECONDS -lt $deadline ]; do
  kill -0 "$pid" 2>/dev/null || { wait "$pid" && rc=0 || rc=$?; cat "$scratch/out.log" >&2; fail "the program ended at start (exit $rc)"; }
  if at_login; then reached=1; break; fi
  sleep 0.2
done
[ -n "$reached" ] || { cat "$scratch/out.log" >&2; fail "no log-on box after 120 s"; }
[ -d "$data/DATA" ] || fail "no data root"
if [ -f "$data/LOGS/Error.log" ] && grep -qi "cannot start" "$data/LOGS/Error.log"; then
  cat "$data/LOGS/Error.log" >&2; fail "the start reported an error"
fi
echo "installed program ($mode): --help, --version and a start to the log-on box pass"
