#!/usr/bin/env bash
# Smoke test of the real game: runs the built binary on a copy of the game
# folder under a virtual X display with the OpenGL backend and no sound
# device, for a fixed number of frames: once windowed, once with the
# default settings of a first start (no config.ini: full screen). Each run
# passes when the game exits on its own with status 0, its log has no error
# line, it wrote config.ini, and the screenshot taken during the run shows
# the intro's text on its backdrop rather than a blank frame; a third run starts a
# match through the start-match hook and its screenshot must show the arena.
# Two more runs play a match on an X server of the smoke test's own and end
# it from outside: stopping the server must end the game within 5 s with a
# status that is not 0 and the log line that says the display was lost;
# SIGTERM must end it within 5 s with status 0. Both must leave config.ini
# and the progress file whole, as the next start reads them. Two runs start
# the GL game where no display answers (DISPLAY unset, and a display number
# nobody serves): it must say so on standard error and in its log and end
# within 5 s with a status that is not 0. One more loses its display while
# the window is made, before the log is open: it must say so on standard
# error.
# Every run ends by the game's own frame count or menu; the time limits are
# only guards against a hang, far beyond what a busy two-core machine needs.
#
#   tools/smoke.sh [build folder]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
frames=${SMOKE_FRAMES:-300}
shot_frame=${SMOKE_SHOT_FRAME:-5}
# A match is shot once the chase camera has swung in behind the ship and the
# arena fills the view, not on its first frames.
match_shot_frame=${SMOKE_MATCH_SHOT_FRAME:-90}

if [ ! -x "$build/quorvex" ] || [ ! -d "$build/game" ]; then
  echo "smoke: $build/quorvex or $build/game is missing; build first" >&2
  exit 1
fi

work=$(mktemp -d)
# A run that failed may leave its game or its own X server behind.
cleanup() {
  [ -z "${game_pid:-}" ] || kill -9 "$game_pid" 2>/dev/null || true
  [ -z "${proxy_pid:-}" ] || kill "$proxy_pid" 2>/dev/null || true
  [ -z "${xvfb_pid:-}" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
binary=$(realpath "$build/quorvex")

# A fresh copy of the game folder: no log, settings, screenshots or
# progress of earlier runs.
fresh_game() {
  rm -rf "$work/game"
  mkdir "$work/game"
  cp -r "$build/game/." "$work/game/"
  rm -f "$work/game/log.txt" "$work/game/config.ini" "$work/game"/shot*.bmp "$work/game/Quorvex.dat"
}

# Ends the smoke test with the failing run's label, the reason and its log.
fail() {
  echo "smoke ($label): $*" >&2
  if [ -f "$work/game/log.txt" ]; then
    echo "--- log.txt" >&2
    cat "$work/game/log.txt" >&2
  fi
  exit 1
}

# One run on a fresh copy of the game folder: no log or settings of earlier
# runs. The first argument names the run; a second is written as config.ini;
# a third names a level the run starts a match on.
smoke_run() {
  label=$1
  local config=${2:-} level=${3:-}
  fresh_game
  [ -z "$config" ] || printf '%b' "$config" > "$work/game/config.ini"

  local shot=$shot_frame
  [ -z "$level" ] || shot=$match_shot_frame
  local status=0
  (
    cd "$work/game"
    QUORVEX_VIDEO=gl QUORVEX_AUDIO=null \
    QUORVEX_EXIT_AFTER_FRAMES="$frames" QUORVEX_SCREENSHOT_AT_FRAME="$shot" \
    QUORVEX_SEED=1 QUORVEX_START_MATCH="$level" \
      timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24" "$binary"
  ) || status=$?

  [ "$status" -eq 0 ] || fail "the game exited with status $status"
  [ -f "$work/game/log.txt" ] || fail "no log.txt was written"
  if grep -n -i -E 'error|failed|unable' "$work/game/log.txt" >&2; then
    fail "the log has error lines"
  fi
  [ -f "$work/game/config.ini" ] || fail "no config.ini was written at shutdown"
  [ -f "$work/game/shot000.bmp" ] || fail "no screenshot was saved"
  if [ -n "$level" ]; then
    check_arena "$work/game/shot000.bmp" || fail "the screenshot does not show the arena"
  else
    check_screenshot "$work/game/shot000.bmp" || fail "the screenshot does not show the intro's text"
  fi
  echo "smoke ($label): passed ($frames frames)"
}

# What every screenshot check starts with: the BMP's size and its rows of
# (red, green, blue) pixels, fed to python ahead of the check's own code.
bmp_reader='
import struct, sys
data = open(sys.argv[1], "rb").read()
if data[:2] != b"BM":
    sys.exit("not a BMP file")
offset = struct.unpack_from("<I", data, 10)[0]
width, height = struct.unpack_from("<ii", data, 18)
bpp = struct.unpack_from("<H", data, 28)[0]
if bpp not in (24, 32):
    sys.exit("unexpected depth %d" % bpp)
step = bpp // 8
row = (width * step + 3) & ~3
total = width * abs(height)
def rows():
    for y in range(abs(height)):
        base = offset + y * row
        yield [(data[base + x * step + 2], data[base + x * step + 1], data[base + x * step])
               for x in range(width)]
'

# Runs the check's python (standard input) on the screenshot, with more
# arguments after it.
check_bmp() {
  { printf '%s\n' "$bmp_reader"; cat; } | python3 - "$@"
}

# The first screen, the intro, draws the game's name in white on the blue
# menu backdrop: most of the frame is blue and some pixels are near-white.
# A blank frame has no such pixels, and text drawn without its alpha shows
# as long solid bars (a line of text as wide as itself) instead of strokes.
check_screenshot() {
  check_bmp "$1" <<'PY'
bright = blue = 0
longest_run = 0
for pixels in rows():
    run = 0
    for r, g, b in pixels:
        if b > r + 8 and b >= g:
            blue += 1
        if r > 0xB0 and g > 0xB0 and b > 0xB0:
            bright += 1
            run += 1
            longest_run = max(longest_run, run)
        else:
            run = 0
print("smoke: screenshot %dx%d, %d text pixels, %d backdrop pixels" % (width, abs(height), bright, blue))
if bright < 200 or blue < total // 2:
    sys.exit(1)
if longest_run > 60:
    sys.exit("the text shows as solid bars (a bright run of %d pixels)" % longest_run)
PY
}

# A match draws its sky, scenery and ships over the whole screen: many
# colours and far less black than a menu. A frame that shows nothing of the
# level is black, or a few colours at most.
check_arena() {
  check_bmp "$1" <<'PY'
colours = set()
lit = 0
for pixels in rows():
    for r, g, b in pixels:
        colours.add((r >> 3, g >> 3, b >> 3))
        if max(r, g, b) >= 0x30:
            lit += 1
print("smoke: arena screenshot %dx%d, %d colours, %d lit pixels" % (width, abs(height), len(colours), lit))
# The chase camera keeps the player's ship to a quarter of the view's height,
# so a twentieth of the screen lit (ship, sky, HUD) is what a match assures.
if len(colours) < 200 or lit < total // 20:
    sys.exit(1)
PY
}

# The menus draw on a blue backdrop and their texts are light: most of the
# screen is blue, and some pixels are near-white. The title alone turns a
# green-and-blue planet: a second argument asks for that many green pixels.
check_menu() {
  check_bmp "$1" "${2:-0}" <<'PY'
blue = bright = green = 0
for pixels in rows():
    for r, g, b in pixels:
        if b > r + 8 and b >= g:
            blue += 1
        if r > 0xB0 and g > 0xB0 and b > 0xB0:
            bright += 1
        if g > r + 0x20 and g > b:
            green += 1
print("smoke: menu screenshot %dx%d, %d backdrop pixels, %d text pixels, %d green pixels"
      % (width, abs(height), blue, bright, green))
if blue < total // 2 or bright < 200 or green < int(sys.argv[2]):
    sys.exit(1)
PY
}

# The game with default settings, worked by key presses on its window: what
# a player does to play one fast-action match and quit.
smoke_walk() {
  label="a match played by keys"
  fresh_game
  # Each key is held long enough for a slow software-drawn frame to see it,
  # and each screen is given time to fade in.
  local settle=${SMOKE_SETTLE:-2}
  cat > "$work/walk.sh" <<WALK
set -u
cd "$work/game"
QUORVEX_VIDEO=gl QUORVEX_AUDIO=null QUORVEX_SEED=1 "$binary" &
game=\$!
window=\$(timeout 300 xdotool search --sync --name "Quorvex" | head -1)
[ -n "\$window" ] || { kill \$game; exit 90; }
xdotool windowfocus --sync "\$window"
sleep $settle
press() { xdotool keydown "\$1"; sleep 0.3; xdotool keyup "\$1"; sleep $settle; }
# Each screenshot is waited for: the next key is pressed once the game has
# saved it, however slowly its frames come.
shots=0
shoot() {
  xdotool keydown alt; press s; xdotool keyup alt
  local shot=shot00\$shots.bmp i
  for i in \$(seq 3000); do [ -f "\$shot" ] && break; sleep 0.1; done
  [ -f "\$shot" ] || { kill \$game; exit 91; }
  shots=\$((shots + 1))
}
press Escape; shoot             # the intro gives way to the title
press 1; shoot                  # the fast-action set-up
press 1; sleep $settle; shoot   # the match
press Escape; press 1; shoot    # pause, end the match: the results
press Escape; press Escape; press 1  # the title, quit, yes
wait \$game
WALK
  local status=0
  timeout 900 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/walk.sh" || status=$?

  [ "$status" -eq 0 ] || fail "the game did not quit by its menu with status 0 (status $status)"
  if grep -n -i -E 'error|failed|unable' "$work/game/log.txt" >&2; then
    fail "the log has error lines"
  fi
  [ -f "$work/game/config.ini" ] || fail "no config.ini was written at shutdown"
  local shot
  for shot in 0 1 2 3; do
    [ -f "$work/game/shot00$shot.bmp" ] || fail "screenshot $shot was not saved"
  done
  check_menu "$work/game/shot000.bmp" 2000 || fail "the first screenshot does not show the title"
  check_menu "$work/game/shot001.bmp" || fail "the second screenshot does not show the set-up"
  check_arena "$work/game/shot002.bmp" || fail "the third screenshot does not show the match"
  check_menu "$work/game/shot003.bmp" || fail "the fourth screenshot does not show the results"
  echo "smoke ($label): passed"
}

# An X server of the smoke test's own, on a display number it picks itself
# and reports once it takes connections: display and xvfb_pid.
start_own_display() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  local i
  for i in $(seq 3000); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "the smoke test's own X server did not start"
  display=":$(head -n 1 "$work/display")"
}

# The GL game in a window on that display, in a match on End of Space;
# returns once the game has saved its screenshot of the arena: game_pid.
start_match_on_own_display() {
  fresh_game
  printf '[Startup_Mode]\nStart_Full_Screen: 0\n' > "$work/game/config.ini"
  (
    cd "$work/game"
    DISPLAY=$display QUORVEX_VIDEO=gl QUORVEX_AUDIO=null QUORVEX_SEED=1 \
    QUORVEX_SCREENSHOT_AT_FRAME="$match_shot_frame" QUORVEX_START_MATCH="End of Space" \
      exec "$binary"
  ) &
  game_pid=$!
  local i
  for i in $(seq 6000); do
    [ -f "$work/game/shot000.bmp" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its match was drawn"
    sleep 0.1
  done
  kill -9 "$game_pid"
  fail "the match was not drawn"
}

# Gives the game 5 s to end after what ended it; its exit status in
# end_status. One still running then is killed and fails the run.
wait_for_end() {
  local i
  for i in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    kill -9 "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    fail "the game was still running 5 s after $1"
  fi
  end_status=0
  wait "$game_pid" || end_status=$?
}

# What the game saved is whole when the next start reads it as it stands:
# nothing is reported unreadable or kept aside as damaged.
check_saved_files_whole() {
  [ -f "$work/game/config.ini" ] || fail "config.ini was not saved"
  [ -f "$work/game/Quorvex.dat" ] || fail "the progress file Quorvex.dat was not saved"
  # The run's own start kept its one-line config.ini aside; only what the
  # next start finds damaged counts.
  rm -f "$work/game"/*.bad
  local before
  before=$(wc -l < "$work/game/log.txt")
  (cd "$work/game" && QUORVEX_VIDEO=null QUORVEX_AUDIO=null QUORVEX_EXIT_AFTER_FRAMES=5 timeout 600 "$binary") ||
    fail "the game did not start again on what it saved"
  if tail -n +"$((before + 1))" "$work/game/log.txt" | grep -n "Couldn't" >&2; then
    fail "the next start could not read what the game saved"
  fi
  ! ls "$work/game"/*.bad >/dev/null 2>&1 || fail "the next start kept a saved file aside as damaged"
}

# The desktop session ends under a running match: its X server stops. The
# game must notice, save, say so in its log and end with a status that is
# not 0, promptly.
smoke_lost_display() {
  label="the display lost during a match"
  start_own_display
  start_match_on_own_display
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  wait_for_end "its X server stopped"
  [ "$end_status" -ne 0 ] || fail "the game reported success (status 0) with its display gone"
  grep -q "The display $display was lost" "$work/game/log.txt" || fail "the log does not say the display was lost"
  check_saved_files_whole
  echo "smoke ($label): passed (status $end_status)"
}

# A session manager or a user ends the game with SIGTERM in a match: it
# ends as closing its window does, saved, with status 0.
smoke_terminated() {
  label="SIGTERM during a match"
  start_own_display
  start_match_on_own_display
  kill -TERM "$game_pid"
  wait_for_end "SIGTERM"
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  [ "$end_status" -eq 0 ] || fail "the game exited with status $end_status"
  grep -q "SIGTERM received" "$work/game/log.txt" || fail "the log does not say SIGTERM ended the game"
  check_saved_files_whole
  echo "smoke ($label): passed"
}

# A display number no X server of this machine serves.
unserved_display() {
  local n=77
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  echo ":$n"
}

# The GL game started where no display answers (the display given, or none
# when empty): it must not play on unseen, but say so where whoever started
# it looks and end at once with a status that is not 0.
smoke_no_display() {
  label=$1
  local display=$2
  fresh_game
  local status=0
  (
    cd "$work/game"
    unset DISPLAY WAYLAND_DISPLAY
    [ -z "$display" ] || export DISPLAY=$display
    QUORVEX_VIDEO=gl QUORVEX_AUDIO=null exec timeout -s KILL 5 "$binary"
  ) 2>"$work/stderr" || status=$?
  local words="There is no display to open the game's window on"
  local hint="QUORVEX_VIDEO=null runs the game headless"
  [ "$status" -ne 137 ] || fail "the game was still running 5 s after it started without a display"
  [ "$status" -ne 0 ] || fail "the game reported success (status 0) without a display"
  grep -q "$words" "$work/stderr" || fail "standard error does not say there is no display: $(cat "$work/stderr")"
  grep -q "$hint" "$work/stderr" || fail "standard error does not say how to run headless"
  [ -f "$work/game/log.txt" ] || fail "no log.txt was written"
  grep -q "$words.*$hint" "$work/game/log.txt" || fail "the log does not say there is no display"
  echo "smoke ($label): passed (status $status)"
}

# The X server goes away while the game makes its window, before its log
# is open (tools/x_cut_proxy.py cuts the connection at the window's
# creation): the game must still say that the display was lost, on
# standard error, and end at once with a status that is not 0.
smoke_lost_display_at_window() {
  label="the display lost while the window is made"
  start_own_display
  fresh_game
  local cut_display
  cut_display=$(unserved_display)
  python3 tools/x_cut_proxy.py "/tmp/.X11-unix/X${cut_display#:}" "/tmp/.X11-unix/X${display#:}" > "$work/proxy" 2>&1 &
  proxy_pid=$!
  local i status=0
  for i in $(seq 300); do grep -q ready "$work/proxy" && break; sleep 0.1; done
  grep -q ready "$work/proxy" || fail "the cutting proxy did not start: $(cat "$work/proxy")"
  (
    cd "$work/game"
    DISPLAY=$cut_display QUORVEX_VIDEO=gl QUORVEX_AUDIO=null exec timeout -s KILL 5 "$binary"
  ) 2>"$work/stderr" || status=$?
  kill "$proxy_pid" 2>/dev/null || true
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  grep -q "cut at CreateWindow" "$work/proxy" || fail "the game never asked for its window (status $status)"
  [ "$status" -ne 137 ] || fail "the game was still running 5 s after its display was lost"
  [ "$status" -ne 0 ] || fail "the game reported success (status 0) with its display gone"
  grep -q "The display $cut_display was lost" "$work/stderr" ||
    fail "standard error does not say the display was lost: $(cat "$work/stderr")"
  echo "smoke ($label): passed (status $status)"
}

smoke_no_display "DISPLAY unset" ""
smoke_no_display "a display nobody serves" "$(unserved_display)"
smoke_lost_display_at_window
smoke_run windowed '[Startup_Mode]\nStart_Full_Screen: 0\n'
smoke_run "default settings, full screen"
smoke_run "a match on End of Space" '[Startup_Mode]\nStart_Full_Screen: 0\n' "End of Space"
smoke_walk
smoke_lost_display
smoke_terminated
