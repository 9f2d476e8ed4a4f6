#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test: the normal build and
# the sanitizer build, each under a virtual X display so the tests that draw
# through OpenGL run too. Each stage says when it starts; the first stage
# that fails stops the run, and the summary at the end names it and the
# stages that did not run.
set -uo pipefail
cd "$(dirname "$0")/.."

# The virtual display never resets: an X server resets when its last client
# goes, and refuses the connections that come meanwhile, so a test program
# that closes one window and opens the next would at times find no display.
XVFB_SERVER="-screen 0 1280x1024x24 -noreset"
export XVFB_SERVER

# The tests that run real copies of the game spend their time waiting on
# the game's clock (the copies are paced as a display paces a player's
# game), so a couple more tests run at once than there are cores.
JOBS=$(($(nproc) + 2))

run_suite() {
  local dir=$1
  xvfb-run -a -s "$XVFB_SERVER" \
    ctest --test-dir "$dir" --output-on-failure -j"$JOBS"
}

# A decimal-comma locale, built into the build folder (no system change), so
# the test that reads script numbers under a foreign locale really runs.
make_locale() {
  mkdir -p build/locale
  if [ ! -d build/locale/de_DE.UTF-8 ]; then
    localedef -i de_DE -f UTF-8 build/locale/de_DE.UTF-8 2>/dev/null || true
  fi
}

stage_setup() { tools/setup.sh && make_locale; }
stage_build_normal() { tools/build.sh normal; }
# Each test program whole (all its tests in one process, as a maintainer
# runs it): a test that leaves a global changed fails a later one here,
# where ctest's process per test would hide it. Programs run side by side,
# the largest first, each from where ctest runs it; a failing one shows the
# cases that failed and the end of its output. The time limit only ends a
# program that hangs.
run_whole() {
  local dir=$1
  find "$PWD/$dir/tests" -maxdepth 1 -type f -perm -u+x -name 'test_*' -printf '%s %p\n' |
    sort -rn | cut -d' ' -f2- |
    QUORVEX_SOURCE_DIR=$PWD xargs -P "$JOBS" -I{} sh -c '
    cd "$(dirname "{}")" || exit 1
    if timeout 2700 xvfb-run -a -s "$XVFB_SERVER" "{}" >"{}.whole.log" 2>&1; then
      echo "whole: $(basename "{}") passed"
    else
      echo "whole: $(basename "{}") FAILED (its output: {}.whole.log)"
      awk "/^\[ RUN/ {n = 0} {b[n++] = \$0} /^\[  FAILED  \].*\(/ {for (i = 0; i < n; i++) print b[i]}" "{}.whole.log"
      tail -n 25 "{}.whole.log"
      exit 1
    fi'
}

# Every test runs in both builds: in the normal build each in a process of
# its own (ctest), in the sanitizer build each program whole, which spares
# the sanitized start-up of a process per test.
stage_tests_normal() { run_suite build; }
stage_smoke() { tools/smoke.sh build; }
# The build runs the sanitized content builder; leak checks stay off for it
# as for the tests (the media libraries keep process-lifetime allocations).
stage_build_sanitize() { ASAN_OPTIONS=detect_leaks=0 tools/build.sh sanitize; }
stage_tests_sanitize() {
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_whole build-asan
}

names=("setup" "normal build" "normal tests" "smoke test" "sanitizer build" "sanitizer tests")
steps=(stage_setup stage_build_normal stage_tests_normal stage_smoke stage_build_sanitize stage_tests_sanitize)
export LOCPATH="$PWD/build/locale"

failed=""
seconds=()
for i in "${!steps[@]}"; do
  echo "=== test.sh: stage $((i + 1))/${#steps[@]}: ${names[$i]}"
  start=$SECONDS
  "${steps[$i]}"
  status=$?
  seconds[$i]=$((SECONDS - start))
  if [ $status -ne 0 ]; then
    failed=$i
    break
  fi
done

echo "=== test.sh: summary"
# Where the minutes went, stage by stage.
for i in "${!seconds[@]}"; do
  printf 'stage %d/%d %-16s %3d min %02d s\n' $((i + 1)) ${#steps[@]} "${names[$i]}" \
    $((seconds[i] / 60)) $((seconds[i] % 60))
done
printf 'in all %d min %02d s\n' $((SECONDS / 60)) $((SECONDS % 60))
if [ -z "$failed" ]; then
  echo "all ${#steps[@]} stages passed"
  exit 0
fi
echo "failed: ${names[$failed]}"
not_run=("${names[@]:$((failed + 1))}")
if [ ${#not_run[@]} -gt 0 ]; then
  printf 'not run: %s\n' "$(IFS=,; echo "${not_run[*]}" | sed 's/,/, /g')"
fi
exit 1
