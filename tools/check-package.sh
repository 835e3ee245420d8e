#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and runs the installed programs as a user would:
# plivan-cli on a real slicer file, the picture tour at 200 % scale, and a second start handing its
# file to the running window. Then builds the .deb and lets lintian check it (errors fail).
# usage: tools/check-package.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:?usage: tools/check-package.sh BUILD_DIR}
source_dir=$PWD

work=$(mktemp -d)
first=
cleanup() {
  if [ -n "$first" ]; then kill "$first" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

prefix=$work/prefix
cmake --install "$tree" --prefix "$prefix" >/dev/null
for f in bin/Plivan bin/plivan-cli lib/plivan/libapp.so share/applications/plivan.desktop \
         share/mime/packages/plivan.xml share/icons/hicolor/scalable/apps/plivan.svg \
         share/icons/hicolor/256x256/apps/plivan.png share/man/man1/plivan-cli.1.gz; do
  [ -e "$prefix/$f" ] || { echo "package: $f is not installed" >&2; exit 1; }
done

# The installed programs run from the prefix alone, not from the build tree.
export PLIVAN_DB_PATH=$work/plivan.db
sample=$source_dir/tests/fixtures/calculator/two_extruder.gcode
(cd "$work" && "$prefix/bin/plivan-cli" import "$sample") | grep -q '"totalWeightGrams":"12.75"'
zcat "$prefix/share/man/man1/plivan-cli.1.gz" | grep -q 'ekransız önyüzü'

QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$prefix/bin/Plivan" --screenshots "$work/pictures" >/dev/null
count=$(find "$work/pictures" -maxdepth 1 -name '*.png' -size +1k | wc -l)
[ "$count" -ge 1 ] || { echo "package: the installed picture run wrote nothing" >&2; exit 1; }
width=$(python3 -c "import struct,sys;f=open(sys.argv[1],'rb');f.read(16);print(struct.unpack('>I',f.read(4))[0])" \
        "$work/pictures/hesapla-1280x720.png")
[ "$width" -eq 2560 ] || { echo "package: a 200 % picture is $width pixels wide, not 2560" >&2; exit 1; }

# Open-with: the first start opens its file; a second start hands its file over and exits at once.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$prefix/bin/Plivan" "$sample" >"$work/first.log" 2>&1 &
first=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/plivan.sock" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/plivan.sock" ] || { echo "package: the first start never listened" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen timeout 20 "$prefix/bin/Plivan" "$sample"
kill -0 "$first" || { echo "package: the running window went away" >&2; exit 1; }

(cd "$tree" && cpack -G DEB >/dev/null)
deb=$(ls "$tree"/plivan_*.deb)
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6'
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "package: installed tree and $(basename "$deb") checked ($count pictures at 200 %)"
