#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test: the normal build and
# the sanitizer build, each under a virtual X display so the tests that draw
# through OpenGL run too.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh

run_suite() {
  local dir=$1
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
}

tools/build.sh normal
run_suite build

tools/build.sh sanitize
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan
