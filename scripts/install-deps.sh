#!/usr/bin/env bash
# Installs with apt-get the Debian packages the build, the tests and the demo need,
# only those that are missing (a warm machine pays nothing).
set -euo pipefail
packages=(
  cmake ninja-build g++ ccache clang
  qt6-base-dev libqt6sql6-ibase qt6-translations-l10n
  firebird3.0-server-core firebird3.0-utils firebird3.0-server firebird-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libcurl4-openssl-dev zlib1g-dev libssl-dev openssl libxml2-utils libxmlsec1-dev xmlsec1
  python3-aiosmtpd xvfb xauth poppler-utils fonts-dejavu-core
  libxlsxwriter-dev python3-openpyxl
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
