#!/usr/bin/env bash
# Compiles the Qt-free Win32 helpers of the host with mingw-w64 so they keep building on Linux CI.
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=x86_64-w64-mingw32-g++
if ! command -v "$compiler" >/dev/null; then
  echo "check-windows-host: $compiler yok; önce tools/setup-deps.sh çalıştırın" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$compiler" -std=c++20 -Wall -Wextra -Werror -c host/windows/win32_host.cpp -o "$out/win32_host.o"
echo "check-windows-host: host/windows/win32_host.cpp derlendi"
