#!/usr/bin/env bash
# Builds and runs the whole suite once, under AddressSanitizer + UndefinedBehaviorSanitizer (the plain
# debug build finds nothing more); builds the release tree with the benchmarks, smoke-runs its
# binaries, installs them into a temporary prefix and builds and checks the .deb; builds the fuzzers
# of the readers of outside input and runs each corpus once. Exits non-zero on any failure. Warnings
# are errors here.
set -euo pipefail
cd "$(dirname "$0")"

./tools/setup-deps.sh

started=$SECONDS
step() {
  echo "== $1 ($(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s)"
}

step "formatting"
./tools/check-format.sh

step "layers"
./tools/check-layers.sh

step "test macros"
./tools/check-tests.sh

step "Windows host helpers (mingw-w64)"
./tools/check-windows-host.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# Let ccache reuse objects across clones in other folders (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

build() {
  local preset=$1
  step "$preset: configure and build"
  cmake --preset "$preset" -DPLIVAN_WERROR=ON >/dev/null
  # In a reused build folder AUTOMOC can miss Q_OBJECT headers that a merge added to a library;
  # dropping the stamps makes it look at every header again (cheap: unchanged ones are skipped).
  find "build/$preset" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  cmake --build --preset "$preset" -j "$jobs"
}

build asan
step "asan: tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j "$jobs" --timeout 900

build release
step "release: smoke runs"
./tools/smoke-release.sh build/release
step "release: installed tree and Debian package"
./tools/check-package.sh build/release

build fuzz
step "fuzz: each corpus once"
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  fuzzer=build/fuzz/fuzz/fuzz_$name
  if [ ! -x "$fuzzer" ]; then
    echo "no fuzzer for corpus $corpus" >&2
    exit 1
  fi
  "$fuzzer" -runs=0 "$corpus" 2>&1 | tail -n 1
done

step "done"
