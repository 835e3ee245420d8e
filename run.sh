#!/usr/bin/env bash
# Builds Plivan (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"

./tools/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

program=build/release/host/Plivan
if [ ! -x "$program" ]; then
  # The window arrives with the user interface; until then the headless front is what runs.
  exec build/release/cli/plivan-cli --help
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Ekran bulunamadı (DISPLAY boş). Ekransız bir makinede şöyle başlatın: xvfb-run ./run.sh" >&2
  exit 1
fi
exec "$program" "$@"
