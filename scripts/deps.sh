#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need (as root; a no-op when present). The
# PostgreSQL server is for the suites' private clusters only: the package's own cluster is not used.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev libqt6sql6-sqlite libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
      libzint-dev libzip-dev libxml2-dev libxslt1-dev libssl-dev libxlsxwriter-dev clang libclang-rt-dev
      xvfb xauth imagemagick poppler-utils fonts-dejavu-core fonts-liberation libzxing-dev dpkg-dev file x11-utils
      postgresql libpq-dev lld)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # The server package would make and start a cluster of its own on the standard port: the suites need none.
  mkdir -p /etc/postgresql-common/createcluster.d
  echo "create_main_cluster = false" >/etc/postgresql-common/createcluster.d/kyx-no-main.conf
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash "$(dirname "$0")/fetch_vpic.sh"
