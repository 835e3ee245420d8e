#!/usr/bin/env bash
# Builds Plivan (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"

./tools/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

program=build/release/host/Plivan
# Pictures are drawn offscreen and need no display.
screenshots=no
for argument in "$@"; do
  if [ "$argument" = "--screenshots" ]; then screenshots=yes; fi
done
if [ "$screenshots" = no ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Ekran bulunamadı (DISPLAY boş). Ekransız bir makinede şöyle başlatın: xvfb-run ./run.sh" >&2
  exit 1
fi
exec "$program" "$@"
