#!/usr/bin/env bash
# Installs what the program needs, builds it, creates an embedded demo
# database when there is none, and starts the point of sale on it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${PDV_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The updater is built into the same program folder as pdv, which starts it
# from there.
cmake --build "$build" -j2 --target pdv-setup $( [ -f "$root/src/pdv/main.cpp" ] && echo pdv ) \
  $( [ -f "$root/src/updater/main.cpp" ] && echo updater )

# The demo keeps its database, workstation files and installation secrets
# under the user's data folder, never in /etc.
demo="${PDV_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/pdv-demo}"
mkdir -p "$demo/sistema"
export PDV_SYSTEM_ROOT="$demo/sistema"
# Idempotent: the first run creates the shop, later runs add nothing.
"$build/bin/pdv-setup" --database "$demo/loja.fdb" --demo

if [ ! -x "$build/bin/pdv" ]; then
  echo "O banco de demonstração está pronto em $demo/loja.fdb; o programa pdv ainda não faz parte desta versão."
  exit 0
fi
exec "$build/bin/pdv"
