#!/usr/bin/env bash
# Smoke-runs the optimised binaries of a release tree: the two independent re-computations against
# plivan-cli, and the picture tour of the window (every screen and dialog drawn offscreen).
# usage: tools/smoke-release.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:?usage: tools/smoke-release.sh BUILD_DIR}

python3 tools/calc_crosscheck.py "$tree/cli/plivan-cli" 300
python3 tools/report_crosscheck.py "$tree/cli/plivan-cli" 4

pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
QT_QPA_PLATFORM=offscreen "$tree/host/Plivan" --screenshots "$pictures"
count=$(find "$pictures" -maxdepth 1 -name '*.png' -size +1k | wc -l)
if [ "$count" -lt 1 ]; then
  echo "smoke: Plivan --screenshots wrote no pictures" >&2
  exit 1
fi
echo "smoke: $count pictures"
