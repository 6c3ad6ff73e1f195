#!/usr/bin/env bash
# Prepares the demo shop for fiscal sales against the local homologation
# authority: the database and workstation files, the demo taxpayer's
# certificate issued by that authority, the official schema package when the
# folder of packages sits beside the clone, and the workstation pointed at
# the authority. run-demo.sh runs it with the authority already listening;
# the demo's own test runs the very same steps.
#
#   demo-setup.sh DEMO_FOLDER AUTHORITY_PORT PROGRAM_FOLDER
#
# Needs PDV_SYSTEM_ROOT (the demo's system root) and the programs
# PDV_SETUP_PROGRAM and PDV_SEFAZ_PROGRAM (pdv-setup, pdv-sefaz-local).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
demo=$1
port=$2
program_folder=$3
: "${PDV_SYSTEM_ROOT:?the demo system root}"
: "${PDV_SETUP_PROGRAM:?pdv-setup}"
: "${PDV_SEFAZ_PROGRAM:?pdv-sefaz-local}"
case "$port" in
  ''|*[!0-9]*) echo "demo-setup: invalid port: $port" >&2; exit 2 ;;
esac

authority="$demo/sefaz-local"
certificate="$authority/contribuinte-demo.pfx"
# The package of the notes of 2026 (PL_010, the one a new workstation is set
# to issue for); the older one only where that is missing.
schemas="$root/../shared/nfe-schemas/PL_010_V1.30"
[ -d "$schemas" ] || schemas="$root/../shared/nfe-schemas/PL_009_V4"

# The demo company's CNPJ, as the demo data defines it: the certificate must
# belong to the issuer of the notes.
cnpj=$(sed -n "s/^ *TX_CNPJ *= *'\([0-9A-Za-z./-]*\)'.*/\1/p" "$root/db/demo/demo.sql" | head -n 1 | tr -dc '0-9A-Za-z' | tr 'a-z' 'A-Z')

extra=()
# The taxpayer's certificate is issued once per demo; its password is made
# here, handed to both programs through their environment only, and kept
# afterwards in the installation's secrets (owner-only), never on disk here.
if [ ! -f "$certificate" ]; then
  password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  PDV_SEFAZ_CERTIFICATE_PASSWORD="$password" "$PDV_SEFAZ_PROGRAM" --folder "$authority" \
    --issue-taxpayer "$certificate" --cnpj "$cnpj" --company "MERCADINHO BOA VISTA DEMO" >/dev/null
  export PDV_SETUP_CERTIFICATE_PASSWORD="$password"
fi
# A program folder of its own (a new build) gets the demo's certificate too.
if [ ! -f "$program_folder/Certificados/contribuinte-demo.pfx" ]; then
  extra+=(--certificate "$certificate")
fi
if [ -d "$schemas" ]; then
  extra+=(--schemas "$schemas")
else
  echo "demo-setup: $schemas não existe; o programa dirá qual pacote de schemas falta." >&2
fi

# The postal-code database with the demo's small sample (a few made-up
# streets of the shop's city and 01001-000), reloaded on every run.
"$PDV_SETUP_PROGRAM" --database "$demo/loja.fdb" --program-folder "$program_folder" --demo \
  --postal-database "$demo/cep.fdb" --postal-file "$root/db/demo/cep.txt" \
  "${extra[@]}" --sefaz "https://127.0.0.1:$port" --sefaz-ca "$authority/sefaz-ca.pem"
