#!/usr/bin/env bash
# Smoke test of the real game: runs the built binary on a copy of the game
# folder under a virtual X display with the OpenGL backend and no sound
# device, for a fixed number of frames. Passes when the game exits on its
# own with status 0, its log has no error line, and the screenshot taken
# during the run shows the loading screen's text rather than a blank frame.
#
#   tools/smoke.sh [build folder]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
frames=${SMOKE_FRAMES:-300}
shot_frame=${SMOKE_SHOT_FRAME:-5}

if [ ! -x "$build/quorvex" ] || [ ! -d "$build/game" ]; then
  echo "smoke: $build/quorvex or $build/game is missing; build first" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/game/." "$work/"
# A fresh start: no log or settings of earlier runs. A virtual screen has no
# full-screen modes to switch to, so the run starts windowed.
rm -f "$work/log.txt" "$work/config.ini" "$work"/shot*.bmp "$work/Quorvex.dat"
printf '[Startup_Mode]\nStart_Full_Screen: 0\n' > "$work/config.ini"
binary=$(realpath "$build/quorvex")

status=0
(
  cd "$work"
  QUORVEX_VIDEO=gl QUORVEX_AUDIO=null \
  QUORVEX_EXIT_AFTER_FRAMES="$frames" QUORVEX_SCREENSHOT_AT_FRAME="$shot_frame" \
  QUORVEX_SEED=1 \
    timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$binary"
) || status=$?

fail() {
  echo "smoke: $*" >&2
  if [ -f "$work/log.txt" ]; then
    echo "--- log.txt" >&2
    cat "$work/log.txt" >&2
  fi
  exit 1
}

[ "$status" -eq 0 ] || fail "the game exited with status $status"
[ -f "$work/log.txt" ] || fail "no log.txt was written"
if grep -n -i -E 'error|failed|unable' "$work/log.txt" >&2; then
  fail "the log has error lines"
fi
[ -f "$work/config.ini" ] || fail "no config.ini was written at shutdown"
[ -f "$work/shot000.bmp" ] || fail "no screenshot was saved"

# The loading screen draws its text in near-white on black, and the menus
# never clear the colour buffer, so the text is still there when the
# screenshot is taken. A blank or all-black frame has no such pixels.
python3 - "$work/shot000.bmp" <<'PY' || fail "the screenshot does not show the loading screen's text"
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
bright = dark = 0
longest_run = 0
for y in range(abs(height)):
    base = offset + y * row
    run = 0
    for x in range(width):
        b, g, r = data[base + x * step: base + x * step + 3]
        if r > 0xB0 and g > 0xB0 and b > 0xB0:
            bright += 1
            run += 1
            longest_run = max(longest_run, run)
        else:
            run = 0
            if r < 0x20 and g < 0x20 and b < 0x20:
                dark += 1
total = width * abs(height)
print("smoke: screenshot %dx%d, %d text pixels, %d background pixels" % (width, abs(height), bright, dark))
# Text is a small part of a mostly black screen, and glyph strokes are
# thin: text drawn without its alpha shows as long solid bars instead.
if bright < 50 or dark < total // 2:
    sys.exit(1)
if longest_run > 30:
    sys.exit("the text shows as solid bars (a bright run of %d pixels)" % longest_run)
PY

echo "smoke: passed ($frames frames)"
