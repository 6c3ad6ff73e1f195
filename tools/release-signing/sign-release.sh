#!/usr/bin/env bash
# Signs a release of a program for the updater, with the maker's Ed25519
# key (OpenSSL 3). The update service publishes the signature beside the
# file, as the file's name followed by ".sig"; the updater accepts a file
# only when its signature verifies with the public key installed with it
# (ChavePublica of updater.ini, "updater.pem" by default).
#
#   sign-release.sh new-key PRIVATE.pem PUBLIC.pem
#       makes a key pair; the private key is readable by its owner only and
#       never leaves the maker's signing machine. PUBLIC.pem is installed
#       beside the programs.
#   sign-release.sh sign PRIVATE.pem FILE [NAME]
#       writes FILE.sig for FILE as served under NAME (default: FILE's own
#       name): a signature holds for one file under one name.
#   sign-release.sh verify PUBLIC.pem FILE [NAME] [SIGNATURE]
#       checks a signature as the updater does (default SIGNATURE: FILE.sig).
#
# The signed text ties name, length and SHA-256 together; the updater
# builds the same bytes (src/updater/ReleaseKey.cpp, ReleaseManifest).
set -euo pipefail

usage() {
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

command -v openssl >/dev/null || { echo "sign-release: the openssl command is missing" >&2; exit 1; }

manifest() { # FILE NAME
  local file=$1 name=$2 length digest
  case $name in
    ''|.*|*[!A-Za-z0-9._-]*) echo "sign-release: '$name' is not a program file name" >&2; exit 1 ;;
  esac
  length=$(wc -c <"$file" | tr -d ' ')
  digest=$(openssl dgst -sha256 -r "$file" | cut -d' ' -f1)
  printf 'pdv-release-signature-v1\narquivo: %s\ntamanho: %s\nsha256: %s\n' "$name" "$length" "$digest"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case ${1:-} in
  new-key)
    [ $# -eq 3 ] || usage
    [ ! -e "$2" ] || { echo "sign-release: $2 already exists" >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    openssl pkey -in "$2" -pubout -out "$3"
    ;;
  sign)
    [ $# -ge 3 ] && [ $# -le 4 ] || usage
    manifest "$3" "${4:-$(basename "$3")}" >"$scratch/manifest"
    openssl pkeyutl -sign -rawin -inkey "$2" -in "$scratch/manifest" -out "$scratch/signature"
    mv "$scratch/signature" "$3.sig"
    ;;
  verify)
    [ $# -ge 3 ] && [ $# -le 5 ] || usage
    manifest "$3" "${4:-$(basename "$3")}" >"$scratch/manifest"
    openssl pkeyutl -verify -rawin -pubin -inkey "$2" -in "$scratch/manifest" -sigfile "${5:-$3.sig}"
    ;;
  *)
    usage
    ;;
esac
