#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests and for trying the server engine by hand: made with initdb in a
# folder of its own, listening on a free loopback port and on a unix socket inside the folder. The role
# "kyx_test" (a superuser) logs on without a password; every other role needs its password. Run as root, the
# server runs as the user "kyxtest" (the server refuses root).
#
#   pgcluster.sh start DIR   make (first time) and start the cluster in DIR (a new or empty folder)
#   pgcluster.sh env DIR     print the shell lines that point libpq and the suites at it (eval "$(... env DIR)")
#   pgcluster.sh stop DIR    stop the server and remove DIR
#
# Environment: KYX_PG_BIN names the server binaries' folder (default: the newest /usr/lib/postgresql/*/bin).
set -euo pipefail

die() { echo "pgcluster: $*" >&2; exit 1; }

bin_dir() {
  if [ -n "${KYX_PG_BIN:-}" ]; then echo "$KYX_PG_BIN"; return; fi
  local best=""
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do
    [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && best="$d"
  done
  [ -n "$best" ] || die "no PostgreSQL server binaries: install the Debian package postgresql"
  echo "$best"
}

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    id kyxtest >/dev/null 2>&1 || die "run as root, the server needs the user kyxtest"
    runuser -u kyxtest -- "$@"
  else
    "$@"
  fi
}

cmd_start() {
  local dir="$1" bin
  bin="$(bin_dir)"
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  [ "$(id -u)" -eq 0 ] && chown kyxtest:kyxtest "$dir"
  chmod 700 "$dir"
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_server "$bin/initdb" -D "$dir/data" -U kyx_test --auth=trust -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" \
      || die "initdb failed: see $dir/initdb.log"
    as_server tee "$dir/data/pg_hba.conf" >/dev/null <<HBA
local all kyx_test trust
host all kyx_test 127.0.0.1/32 trust
local all all scram-sha-256
host all all 127.0.0.1/32 scram-sha-256
HBA
    as_server tee -a "$dir/data/postgresql.conf" >/dev/null <<CONF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
fsync = off
full_page_writes = off
shared_buffers = 16MB
max_connections = 60
include_if_exists = 'port.conf'
CONF
  fi
  # A port taken between the pick and the bind makes the start fail: another port is tried.
  local port attempt
  for attempt in 1 2 3 4 5; do
    port=$(( 20000 + (RANDOM * 7 + attempt) % 30000 ))
    echo "port = $port" | as_server tee "$dir/data/port.conf" >/dev/null
    if as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null; then
      printf 'export PGHOST=%q PGPORT=%s PGUSER=kyx_test PGDATABASE=postgres KYX_PG_BIN=%q\n' "$dir" "$port" "$bin" >"$dir/env"
      printf 'export KYX_TEST_PG_CONNINFO=%q\n' "host=$dir port=$port user=kyx_test dbname=postgres" >>"$dir/env"
      echo "pgcluster: running in $dir on 127.0.0.1:$port"
      return 0
    fi
  done
  tail -n 20 "$dir/server.log" >&2 || true
  die "the server would not start"
}

cmd_stop() {
  local dir="$1" bin
  [ -d "$dir/data" ] || { rm -rf "$dir"; return 0; }
  bin="$(bin_dir)"
  as_server "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}

[ $# -eq 2 ] || die "usage: pgcluster.sh start|env|stop DIR"
case "$1" in
  start) cmd_start "$2" ;;
  env) cat "$2/env" 2>/dev/null || die "no running cluster in $2" ;;
  stop) cmd_stop "$2" ;;
  *) die "usage: pgcluster.sh start|env|stop DIR" ;;
esac
