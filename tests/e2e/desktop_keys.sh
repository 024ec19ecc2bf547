#!/bin/bash
# End-to-end check of the desktop's own keys in the real program, in a real
# window under a private Xvfb server, at the splash screen:
#   - F12 saves the screen as quorvel-shot-001.bmp, 320x240, showing the
#     splash prompt, and says so in one line; a second F12 saves 002;
#   - neither F12 nor F11 ends the splash wait (they never reach the game),
#     while a key for the game still does.
# Full screen itself needs a window manager, so it is not switched here.
# Usage: bash tests/e2e/desktop_keys.sh <game folder>   (for example build/game)
set -u

GAME_SOURCE=${1:?usage: desktop_keys.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
WINDOW_NAME="Quorvel! 3D"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (see scripts/install-deps)"
done
CONVERT=/usr/bin/convert
[ -x "$CONVERT" ] || CONVERT=$(command -v convert) || fail "ImageMagick (convert) is not installed"

WORK=$(mktemp -d /tmp/quorvel-e2e-XXXXXX) || fail "cannot make a temporary folder"
XVFB_PID=""
GAME_PID=""

cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

DISPLAY_NUMBER=""
for n in $(seq 141 190); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        DISPLAY_NUMBER=$n
        break
    fi
done
[ -n "$DISPLAY_NUMBER" ] || fail "no free X display number in 141..190"
export DISPLAY=":$DISPLAY_NUMBER"
unset WAYLAND_DISPLAY XAUTHORITY

Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    kill -0 "$XVFB_PID" 2>/dev/null || { cat "$WORK/xvfb.log" >&2; fail "Xvfb did not start on $DISPLAY"; }
    sleep 0.1
done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not answer on $DISPLAY within 10 s"

cp -r "$GAME_SOURCE" "$WORK/game" || fail "cannot copy the game folder $GAME_SOURCE"
(cd "$WORK/game" && exec ./quorvel >"$WORK/stdout.txt" 2>"$WORK/stderr.txt") &
GAME_PID=$!
WINDOW=""
for _ in $(seq 1 100); do
    WINDOW=$(xdotool search --name "$WINDOW_NAME" 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
done
[ -n "$WINDOW" ] || { cat "$WORK/stdout.txt" "$WORK/stderr.txt" >&2; fail "no window named \"$WINDOW_NAME\" within 10 s"; }
for _ in $(seq 1 50); do
    grep -q "Serial Cable is working" "$WORK/stdout.txt" && break
    sleep 0.1
done
sleep 0.5

# Near-white pixels in a rectangle (w x h + x + y) of a picture.
WhitePixels() {
    "$CONVERT" "$1" -crop "$2" +repage -colorspace Gray -threshold 80% -format "%[fx:round(mean*w*h)]" info:
}

# Waits up to 5 s for a line on the game's standard output.
ExpectLine() {
    for _ in $(seq 1 50); do
        grep -qxF "$1" "$WORK/stdout.txt" && return 0
        sleep 0.1
    done
    cat "$WORK/stdout.txt" >&2
    fail "the game did not print \"$1\""
}

# 1. F12 saves the splash screen, at 320x240, under the first number.
xdotool key --window "$WINDOW" F12
ExpectLine "Screenshot saved: quorvel-shot-001.bmp"
SHOT="$WORK/game/quorvel-shot-001.bmp"
[ -f "$SHOT" ] || fail "quorvel-shot-001.bmp is not in the game folder"
size=$("$CONVERT" "bmp:$SHOT" -format "%wx%h" info:)
[ "$size" = "320x240" ] || fail "the screenshot is $size, expected 320x240"
# The prompt "Press B to continue" at (75, 200); the floor left of it is dark.
prompt=$(WhitePixels "bmp:$SHOT" 200x30+70+195)
left=$(WhitePixels "bmp:$SHOT" 70x40+0+200)
[ "$prompt" -gt 150 ] || fail "the screenshot does not show the prompt ($prompt white pixels)"
[ "$left" -eq 0 ] || fail "the screenshot has $left white pixels left of the prompt"
echo "ok: F12 saved quorvel-shot-001.bmp, 320x240, showing the splash prompt"

xdotool key --window "$WINDOW" F12
ExpectLine "Screenshot saved: quorvel-shot-002.bmp"
echo "ok: a second F12 saved quorvel-shot-002.bmp"

# 2. The hot keys never reached the game: the splash wait goes on.
xdotool key --window "$WINDOW" F11
sleep 1
xdotool key --window "$WINDOW" F11
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during the hot keys"
xdotool key --window "$WINDOW" F12
ExpectLine "Screenshot saved: quorvel-shot-003.bmp"
prompt=$(WhitePixels "bmp:$WORK/game/quorvel-shot-003.bmp" 200x30+70+195)
[ "$prompt" -gt 150 ] || fail "the splash screen was left after F11 and F12 ($prompt white pixels where the prompt is)"
echo "ok: F11 and F12 did not end the splash wait"

# 3. A key for the game still goes on, to the menu.
xdotool key --window "$WINDOW" b
sleep 1
xdotool key --window "$WINDOW" F12
ExpectLine "Screenshot saved: quorvel-shot-004.bmp"
prompt=$(WhitePixels "bmp:$WORK/game/quorvel-shot-004.bmp" 200x30+70+195)
[ "$prompt" -lt 20 ] || fail "b did not leave the splash screen ($prompt white pixels where the prompt is)"
echo "ok: b went on past the splash screen"

grep -v "^Screenshot saved: quorvel-shot-00[1-4].bmp$" "$WORK/stdout.txt" | grep -v "Serial Cable is working" \
    | grep . && fail "the game printed more than the screenshot lines"

xdotool key --window "$WINDOW" Escape
for _ in $(seq 1 100); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$GAME_PID" 2>/dev/null && fail "Escape did not end the game"
wait "$GAME_PID"
status=$?
GAME_PID=""
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
echo "PASS"
