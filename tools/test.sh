#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test: the normal build and
# the sanitizer build, each under a virtual X display so the tests that draw
# through OpenGL run too.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh

# A decimal-comma locale, built into the build folder (no system change), so
# the test that reads script numbers under a foreign locale really runs.
mkdir -p build/locale
if [ ! -d build/locale/de_DE.UTF-8 ]; then
  localedef -i de_DE -f UTF-8 build/locale/de_DE.UTF-8 2>/dev/null || true
fi
export LOCPATH="$PWD/build/locale"

run_suite() {
  local dir=$1
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
}

tools/build.sh normal
run_suite build
tools/smoke.sh build

tools/build.sh sanitize
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan
