#!/usr/bin/env bash
# Installs what the program needs, builds it, creates an embedded demo
# database when there is none, starts the local homologation authority for
# the length of the program's run, and starts the point of sale on it: a
# fiscal sale (F11 on the sale screen) is issued, authorised and kept in
# "NFe/Emitidas", and its receipt printed to a file of the demo folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${PDV_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The updater is built into the same program folder as pdv, which starts it
# from there; the local authority is a tool, built beside the other tools.
cmake --build "$build" -j2 --target pdv-setup pdv-sefaz-local $( [ -f "$root/src/pdv/main.cpp" ] && echo pdv ) \
  $( [ -f "$root/src/updater/main.cpp" ] && echo updater )

# The demo keeps its database, workstation files, installation secrets,
# receipts and the authority's certificates under the user's data folder,
# never in /etc.
demo="${PDV_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/pdv-demo}"
mkdir -p "$demo/sistema"
export PDV_SYSTEM_ROOT="$demo/sistema"
export PDV_SETUP_PROGRAM="$build/bin/pdv-setup"
export PDV_SEFAZ_PROGRAM="$build/tools/pdv-sefaz-local"

# The authority runs as long as this script: stopped on every way out.
port_file=$(mktemp)
schemas_folder="$root/../shared/nfe-schemas"
schema_check=()
[ -d "$schemas_folder" ] && schema_check=(--schemas "$schemas_folder")
"$PDV_SEFAZ_PROGRAM" --folder "$demo/sefaz-local" --port-file "$port_file" "${schema_check[@]}" \
  ${PDV_SEFAZ_BEHAVIOUR:+--behaviour "$PDV_SEFAZ_BEHAVIOUR"} >"$demo/sefaz-local.log" 2>&1 &
sefaz_pid=$!
stop_authority() {
  kill "$sefaz_pid" 2>/dev/null || true
  wait "$sefaz_pid" 2>/dev/null || true
  rm -f "$port_file"
}
trap stop_authority EXIT

for _ in $(seq 1 300); do
  [ -s "$port_file" ] && break
  if ! kill -0 "$sefaz_pid" 2>/dev/null; then
    echo "A SEFAZ local não iniciou; veja $demo/sefaz-local.log" >&2
    exit 1
  fi
  sleep 0.1
done
port=$(cat "$port_file")
[ -n "$port" ] || { echo "A SEFAZ local não informou sua porta; veja $demo/sefaz-local.log" >&2; exit 1; }
echo "SEFAZ local de homologação em https://127.0.0.1:$port"

bash "$root/scripts/demo-setup.sh" "$demo" "$port" "$build/bin"

if [ ! -x "$build/bin/pdv" ]; then
  echo "O banco de demonstração está pronto em $demo/loja.fdb; o programa pdv ainda não faz parte desta versão."
  exit 0
fi
# Not exec: the authority is stopped when the program ends.
"$build/bin/pdv"
