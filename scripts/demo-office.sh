# shellcheck shell=bash
# The demo office, sourced by scripts/demo.sh (and by the journey test that starts the program as the demo
# does): the demo's own installation of the program and the simulated host with every peer the demo company
# uses. Functions only; nothing runs when sourced.

# The demo's installation lies in the demo folder, so that its settings never touch the build's files.
demo_office_prefix() { printf '%s/program\n' "$1"; }
demo_office_program() { printf '%s/bin/XOQKYX\n' "$(demo_office_prefix "$1")"; }
demo_office_shipped() { printf '%s/share/xoqkyx\n' "$(demo_office_prefix "$1")"; }

# demo_office_install BUILD_DIR DEMO_DIR: installs (or brings up to date) the built program in the demo folder.
demo_office_install() {
  cmake --install "$1" --prefix "$(demo_office_prefix "$2")" >/dev/null
}

# Waits for a port file that a simulator writes once it listens; prints the port, or nothing after 5 seconds.
demo_office_port() {
  for _ in $(seq 50); do [ -s "$1" ] && break; sleep 0.1; done
  cat "$1" 2>/dev/null || true
}

# demo_office_start BUILD_DIR DEMO_DIR STARTER: starts the simulated host (state host, web services, agreement
# service; its state in DEMO_DIR/hostsim.db) and, in a second process, the ADP accounting peer (its books in
# DEMO_DIR/hostsim.adp.books) on the port every ADP row names (10224, or a free one
# when something else on the machine holds it; the environment's DEMO_OFFICE_ADP_PORT may name another, 0 for any
# free one) and the ADP web-suite peer, each through the function STARTER (called with hostsim's arguments; it runs
# them in the background and keeps the process id). Exports KYX_HOST_PORT, KYX_WEBSVC_URL and (once the ADP peer
# listens) KYX_DEMO_DEALER_PEERS, KYX_DEMO_ADP_PORT (the ADP peer's port, which the demo company's accounting row
# is pointed at) and KYX_DEMO_WEB_SUITE_PORT (the web-suite peer's port, which the system picks), and writes the
# installation's UAWS.ini. A peer that cannot start is named on stderr; the rest of the demo still runs.
demo_office_start() {
  local build="$1" demo="$2" starter="$3"
  local hostsim="$build/bin/hostsim"
  if [ ! -x "$hostsim" ]; then
    echo "demo: $hostsim is not built; the program starts without the simulated host" >&2
    return 0
  fi
  rm -f "$demo"/hostsim.*port
  # The state host keeps what it titled, registered and issued, and the posting templates it was sent, in the demo
  # folder, beside the program's data: the next start finds the vehicles, the completed controls, the plates handed
  # out and the templates where the clerk left them.
  "$starter" --port 0 --port-file "$demo/hostsim.port" --web-port-file "$demo/hostsim.web.port" \
    --ua-port-file "$demo/hostsim.ua.port" --db "$demo/hostsim.db" --demo
  local adp_port="${DEMO_OFFICE_ADP_PORT:-10224}"
  # The ADP peer keeps its books there too: an entry a posting left open is still known to the next start.
  "$starter" --adp-port "$adp_port" --adp-port-else-any --adp-port-file "$demo/hostsim.adp.port" \
    --adp-books "$demo/hostsim.adp.books" --aws-port-file "$demo/hostsim.aws.port" --quiet
  local port web ua
  port="$(demo_office_port "$demo/hostsim.port")"
  web="$(demo_office_port "$demo/hostsim.web.port")"
  ua="$(demo_office_port "$demo/hostsim.ua.port")"
  [ -n "$port" ] && export KYX_HOST_PORT="$port"
  [ -n "$web" ] && export KYX_WEBSVC_URL="http://127.0.0.1:$web"
  local uaws
  uaws="$(demo_office_shipped "$demo")/UAWS.ini"
  if [ -n "$ua" ]; then
    printf '[URL]\r\nTEST=http://127.0.0.1:%s/UserAgreement.asmx\r\nPROD=\r\n' "$ua" >"$uaws"
  else
    rm -f "$uaws"
    echo "demo: the simulated agreement service did not start" >&2
  fi
  local adp
  adp="$(demo_office_port "$demo/hostsim.adp.port")"
  if [ -n "$adp" ]; then
    # The program's "--demo" start gives the demo company the dealer's books and direct import only when told
    # that their peers run; its accounting row and web-suite recovery follow the peers to the ports of this start.
    export KYX_DEMO_DEALER_PEERS=1
    export KYX_DEMO_ADP_PORT="$adp"
    [ "$adp" = "$adp_port" ] || [ "$adp_port" = 0 ] ||
      echo "demo: port $adp_port is taken; the simulated ADP peer listens on $adp, which the demo company's accounting row names" >&2
    local aws
    aws="$(demo_office_port "$demo/hostsim.aws.port")"
    if [ -n "$aws" ]; then
      export KYX_DEMO_WEB_SUITE_PORT="$aws"
    else
      echo "demo: the simulated ADP web suite did not start; deals cannot be recovered" >&2
    fi
  else
    echo "demo: the simulated ADP peer could not listen on port $adp_port (in use?); the dealer's books cannot post" >&2
  fi
}
