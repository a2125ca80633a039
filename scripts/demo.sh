#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with a demo company against the simulated host.
# Whatever way the program ends (or this script is interrupted), the simulated host it started is stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
export KYX_COMMON_APPDATA="${KYX_COMMON_APPDATA:-$HOME/.local/share/XOQKYX-demo}"
mkdir -p "$KYX_COMMON_APPDATA"
hostsim=build/bin/hostsim
sim=
stop_hostsim() {
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
  fi
}
trap stop_hostsim EXIT
trap 'exit 130' INT TERM
if [ -x "$hostsim" ]; then
  rm -f "$KYX_COMMON_APPDATA/hostsim.port" "$KYX_COMMON_APPDATA/hostsim.web.port"
  "$hostsim" --port 0 --port-file "$KYX_COMMON_APPDATA/hostsim.port" \
    --web-port-file "$KYX_COMMON_APPDATA/hostsim.web.port" --demo &
  sim=$!
  for _ in $(seq 50); do [ -s "$KYX_COMMON_APPDATA/hostsim.port" ] && break; sleep 0.1; done
  export KYX_HOST_PORT="$(cat "$KYX_COMMON_APPDATA/hostsim.port" 2>/dev/null || true)"
  for _ in $(seq 50); do [ -s "$KYX_COMMON_APPDATA/hostsim.web.port" ] && break; sleep 0.1; done
  [ -s "$KYX_COMMON_APPDATA/hostsim.web.port" ] &&
    export KYX_WEBSVC_URL="http://127.0.0.1:$(cat "$KYX_COMMON_APPDATA/hostsim.web.port")"
fi
# The program runs as a child (never exec): this shell must outlive it to stop the simulated host.
status=0
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a build/bin/XOQKYX --demo "$@" || status=$?
else
  build/bin/XOQKYX --demo "$@" || status=$?
fi
exit "$status"
