#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the fuzzers need.
# Idempotent: packages already present are skipped, so a second run costs one dpkg query.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache clang clang-format libclang-rt-dev git
  # Qt 6 and friends
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev libqt6sql6-sqlite
  libqt6opengl6-dev qcoro-qt6-dev qtkeychain-qt6-dev
  # storage, maths, crypto, formats
  libsqlite3-dev sqlite3 libgmp-dev libssl-dev libsodium-dev libargon2-dev
  libzip-dev zlib1g-dev libqrencode-dev nlohmann-json3-dev
  # plivan-server: HTTP(S) front, PostgreSQL client and server, SMTP mail
  libcpp-httplib-dev libpqxx-dev postgresql-15 libcurl4-openssl-dev
  # account: argon2 CLI for the Argon2id benchmark, a Secret Service for the key store test
  argon2 dbus-daemon gnome-keyring
  # tests, benchmarks, tools for checking outputs
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils xvfb xauth python3 openssl
  # reference tool the STL import benchmark measures against
  admesh
  # the installed tree and the Debian package: icons, manual page, Qt's Turkish texts, package check
  librsvg2-bin help2man qt6-translations-l10n qt6-qpa-plugins lintian
  # cross compiler that keeps the Qt-free Windows host helpers building
  g++-mingw-w64-x86-64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup-deps: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
