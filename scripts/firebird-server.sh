#!/usr/bin/env bash
# Starts or stops the local Firebird server that the tests of several
# counters use (127.0.0.1:3050). Sourced by scripts/test.sh:
#   source scripts/firebird-server.sh; firebird_server_start; ...; firebird_server_stop
# Exports PDV_TEST_SERVER (host/port), PDV_TEST_SERVER_DIR (a folder the
# server may write) and PDV_TEST_SERVER_PASSWORD (SYSDBA's password, read
# from the file the Debian package keeps it in; never printed).

firebird_server_start() {
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # The server runs as user firebird and shares the lock folder with the
  # embedded engine of the tests: keep it writable for both.
  $sudo mkdir -p /tmp/firebird
  $sudo chown firebird:firebird /tmp/firebird
  $sudo chmod 2777 /tmp/firebird
  $sudo find /tmp/firebird -maxdepth 1 -type f -exec chmod 666 {} + 2>/dev/null || true

  FIREBIRD_SERVER_STARTED_HERE=0
  if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
    $sudo /etc/init.d/firebird3.0 start >/dev/null
    FIREBIRD_SERVER_STARTED_HERE=1
    for _ in $(seq 1 100); do
      (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && break
      sleep 0.1
    done
  fi
  if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
    echo "firebird-server: the server did not start on 127.0.0.1:3050" >&2
    return 1
  fi

  PDV_TEST_SERVER_DIR=$(mktemp -d /tmp/pdv-server-tests.XXXXXX)
  $sudo chown firebird:firebird "$PDV_TEST_SERVER_DIR"
  $sudo chmod 0770 "$PDV_TEST_SERVER_DIR"
  PDV_TEST_SERVER_PASSWORD=$($sudo sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password)
  export PDV_TEST_SERVER="127.0.0.1/3050" PDV_TEST_SERVER_DIR PDV_TEST_SERVER_PASSWORD
}

firebird_server_stop() {
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  [ -n "${PDV_TEST_SERVER_DIR:-}" ] && $sudo rm -rf "$PDV_TEST_SERVER_DIR"
  if [ "${FIREBIRD_SERVER_STARTED_HERE:-0}" = 1 ]; then
    $sudo /etc/init.d/firebird3.0 stop >/dev/null 2>&1 || true
  fi
}
