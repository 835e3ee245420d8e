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
# At 150 % the same pictures come out one and a half times as large, drawn sharp (looked at by hand).
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1.5 "$tree/host/Plivan" --screenshots "$pictures/150" >/dev/null
width=$(python3 -c "import struct,sys;f=open(sys.argv[1],'rb');f.read(16);print(struct.unpack('>I',f.read(4))[0])" \
        "$pictures/150/hesapla-1280x720.png")
if [ "$width" -ne 1920 ]; then
  echo "smoke: a 150 % picture is $width pixels wide, not 1920" >&2
  exit 1
fi
echo "smoke: $count pictures, and again at 150 %"
