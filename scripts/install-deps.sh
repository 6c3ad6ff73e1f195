#!/usr/bin/env bash
# Installs every Debian package that building and testing the project needs.
# Idempotent: packages already installed are skipped, so a second run is quick.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  firebird-dev libfbclient2
  # embedded engine, isql-fb, and the server for several-counter tests
  firebird3.0-server-core firebird3.0-utils firebird3.0-server
  # fiscal component: XML, signature, schema validation, HTTPS, QR code
  libxml2-dev libxmlsec1-dev libxmlsec1-openssl libssl-dev
  libcurl4-openssl-dev libqrencode-dev
  # installation tool: published schema packages come as zip files
  libzip-dev
  # reports: bar codes
  libzint-dev
  # head-office exchange: zip archives
  libzip-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  # test peers: local tax-authority server, independent XML checks, mail
  # servers, PDF text and pages, bar codes read back from them, a display
  # for window screenshots and a keyboard on it for the programs run whole
  libcpp-httplib-dev xmlsec1 libxml2-utils python3-aiosmtpd dovecot-pop3d
  poppler-utils zbar-tools xvfb xdotool
  # exchange files: unzip -t on the archives, the zip command beside the
  # export in bench/, a spreadsheet reader for the worksheets
  unzip zip python3-xlrd
  # the openssl command: test certificates, and releases signed with
  # tools/release-signing for the updater and its tests
  openssl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# The server package asks for a SYSDBA password at first install; answer it
# before apt runs so the install never waits on a prompt. The password is not
# used by the program (embedded access needs none, tests reset it themselves).
if printf '%s\n' "${missing[@]}" | grep -qx firebird3.0-server; then
  seed_pw=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  echo "firebird3.0-server shared/firebird/enabled boolean true" | $SUDO debconf-set-selections
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $seed_pw" | $SUDO debconf-set-selections
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
