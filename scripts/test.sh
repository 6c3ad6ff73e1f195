#!/usr/bin/env bash
# Installs what building and testing need, builds, and runs every test
# against the real Firebird engine (embedded) and a local Firebird server.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${PDV_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

source "$root/scripts/firebird-server.sh"
firebird_server_start
trap firebird_server_stop EXIT

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" -j2 --output-on-failure --timeout 600
