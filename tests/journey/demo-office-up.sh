#!/usr/bin/env bash
# The demo office as scripts/demo.sh sets it up, for the demo's journey: demo-office-up.sh BUILD_DIR DEMO_DIR.
# Installs the program in the demo folder and starts the simulated host's processes with the demo's own
# functions; their ids go to DEMO_DIR/hostsim.pids (the journey stops them), their output to DEMO_DIR/hostsim.log.
# Prints what the demo hands the program, one NAME=value a line.
set -euo pipefail
# shellcheck source=scripts/demo-office.sh
. "$(dirname "$0")/../../scripts/demo-office.sh"
build="$1" demo="$2"
mkdir -p "$demo"
# shellcheck disable=SC2317 # run by demo_office_start
start_sim() {
  "$build/bin/hostsim" "$@" >>"$demo/hostsim.log" 2>&1 </dev/null &
  echo "$!" >>"$demo/hostsim.pids"
}
demo_office_install "$build" "$demo"
demo_office_start "$build" "$demo" start_sim
for name in KYX_HOST_PORT KYX_WEBSVC_URL KYX_DEMO_DEALER_PEERS KYX_DEMO_ADP_PORT KYX_DEMO_WEB_SUITE_PORT; do
  printf '%s=%s\n' "$name" "${!name:-}"
done
printf 'PROGRAM=%s\n' "$(demo_office_program "$demo")"
