#!/usr/bin/env bash
# Puts every Debian 12 package the project needs on the machine. Quick when all is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache clang clang-format libclang-rt-14-dev
  libgtest-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  unixodbc unixodbc-dev odbcinst
  libsqliteodbc odbc-postgresql odbc-mariadb tdsodbc libpq-dev
  postgresql-15 postgresql-client-15 mariadb-server mariadb-client
  firebird3.0-server-core firebird3.0-utils firebird3.0-examples firebird-dev libfbclient2
  pxlib1 pxlib-dev
  libssl-dev nlohmann-json3-dev python3-jsonschema
  xvfb xauth fonts-dejavu-core
  dpkg-dev fakeroot lintian desktop-file-utils appstream bash-completion man-db file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
