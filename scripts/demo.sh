#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with a demo company against the simulated host.
# Whatever way the program ends (or this script is interrupted), the simulated host it started is stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The demo builds what the demo office runs, optimised and a batch of sources at a time as CI builds, into a folder of
# its own (build-demo): no test program or benchmark, and a developer's ./build is never reconfigured. A second run
# with nothing changed finds everything built and starts at once.
build=build-demo
KYX_BUILD_DIR="$build" KYX_BUILD_TYPE=Release KYX_PROGRAM_ONLY=1 bash scripts/build.sh
export KYX_COMMON_APPDATA="${KYX_COMMON_APPDATA:-$HOME/.local/share/XOQKYX-demo}"
mkdir -p "$KYX_COMMON_APPDATA"
# The demo runs an installation of its own in the demo folder: the settings that name the simulated services
# (UAWS.ini) lie beside its shipped files there, never in the build, whose files every test reads.
# shellcheck source=scripts/demo-office.sh
. scripts/demo-office.sh
demo_office_install "$build" "$KYX_COMMON_APPDATA"
sims=()
# shellcheck disable=SC2317 # run by the traps and by demo_office_start
stop_hostsim() {
  for sim in "${sims[@]}"; do
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
  done
}
trap stop_hostsim EXIT
trap 'exit 130' INT TERM
# shellcheck disable=SC2317
start_sim() {
  "$build/bin/hostsim" "$@" &
  sims+=("$!")
}
demo_office_start "$build" "$KYX_COMMON_APPDATA" start_sim
program="$(demo_office_program "$KYX_COMMON_APPDATA")"
# The program runs as a child (never exec): this shell must outlive it to stop the simulated host.
status=0
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a "$program" --demo "$@" || status=$?
else
  "$program" --demo "$@" || status=$?
fi
exit "$status"
