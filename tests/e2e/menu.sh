#!/bin/bash
# End-to-end check of the menus of the real program, in a real window under a
# private Xvfb server, driven by the keyboard as a desktop player drives it
# (arrows move, b selects, y goes back, Left/Right held change a colour):
#   - the main menu shows over its backdrop; Info shows on black; y goes back;
#   - Settings shows the wall 1 swatch; Left held, then y, changes the colour
#     in memory but not in Quorvel/settings.set;
#   - Right held, then b, writes the new colour to Quorvel/settings.set;
#   - Quit ends the game with status 0.
# Usage: bash tests/e2e/menu.sh <game folder>   (for example build/game)
set -u

GAME_SOURCE=${1:?usage: menu.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
WINDOW_NAME="Quorvel! 3D"
DEFAULTS=$(printf '108\n0\n2\n185\n0\n3')

fail() {
    echo "FAIL: $*" >&2
    [ -n "${WORK:-}" ] && [ -f "$WORK/stdout.txt" ] && sed 's/^/  game: /' "$WORK/stdout.txt" >&2
    exit 1
}

for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (see scripts/install-deps)"
done
CONVERT=/usr/bin/convert
[ -x "$CONVERT" ] || CONVERT=$(command -v convert) || fail "ImageMagick (convert) is not installed"

WORK=$(mktemp -d /tmp/quorvel-e2e-menu-XXXXXX) || fail "cannot make a temporary folder"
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

# A free display number: no socket and no lock file for it.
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

# A fresh copy of the game folder, so that the settings file stays out of the build.
cp -r "$GAME_SOURCE" "$WORK/game" || fail "cannot copy the game folder $GAME_SOURCE"
SETTINGS="$WORK/game/Quorvel/settings.set"
rm -f "$SETTINGS"
(cd "$WORK/game" && exec ./quorvel >"$WORK/stdout.txt" 2>"$WORK/stderr.txt") &
GAME_PID=$!
WINDOW=""
for _ in $(seq 1 100); do
    WINDOW=$(xdotool search --name "$WINDOW_NAME" 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
done
[ -n "$WINDOW" ] || fail "no window named \"$WINDOW_NAME\" within 10 s"
for _ in $(seq 1 50); do
    grep -q "Serial Cable is working" "$WORK/stdout.txt" && break
    sleep 0.1
done
grep -q "Serial Cable is working" "$WORK/stdout.txt" || fail "no start-up line within 5 s"
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
sleep 0.3

# Presses and releases a key, then lets the game take a few passes.
Key() {
    xdotool key "$1"
    sleep 0.25
}

# Holds a key down for the given seconds.
Hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
    sleep 0.25
}

# Captures the window into $WORK/$1.png and sets SCALE (window pixels per
# screen pixel).
Capture() {
    xwd -id "$WINDOW" -silent >"$WORK/$1.xwd" || fail "cannot capture the window"
    "$CONVERT" "xwd:$WORK/$1.xwd" "png:$WORK/$1.png" || fail "cannot convert the capture to PNG"
    local width
    width=$("$CONVERT" "$WORK/$1.png" -format "%w" info:)
    SCALE=$((width / 320))
    [ "$SCALE" -ge 1 ] || fail "the window is only $width pixels wide"
}

# "r,g,b" of screen pixel (x, y), read from the middle of its block in capture $1.
Pixel() {
    local x=$(($2 * SCALE + SCALE / 2)) y=$(($3 * SCALE + SCALE / 2))
    "$CONVERT" "$WORK/$1.png" -format "%[fx:round(255*p{$x,$y}.r)],%[fx:round(255*p{$x,$y}.g)],%[fx:round(255*p{$x,$y}.b)]" info:
}

FirstValue() {
    head -n 1 "$SETTINGS"
}

ExpectAlive() {
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during: $1"
}

# The splash; b goes on to the main menu, shown over the backdrop's sky.
[ "$(cat "$SETTINGS")" = "$DEFAULTS" ] || fail "start-up did not write the default settings"
Key b
ExpectAlive "leaving the splash screen"
Capture menu
sky=$(Pixel menu 60 5)
[ "$sky" = "1,73,255" ] || fail "the main menu does not show the backdrop's sky at (60, 5): $sky"
echo "ok: main menu over the backdrop"

# Down twice and b: Info, on black. y goes back.
Key Down
Key Down
Key b
Capture info
# (250, 70) lies right of Info's short fourth line, on the backdrop's wall.
[ "$(Pixel menu 250 70)" != "0,0,0" ] || fail "the backdrop is black at (250, 70)"
[ "$(Pixel info 250 70)" = "0,0,0" ] || fail "Info is not drawn on black: $(Pixel info 250 70) at (250, 70)"
Key y
Capture back
[ "$(Pixel back 60 5)" = "1,73,255" ] || fail "y on Info did not go back to the main menu"
echo "ok: Info on black, y back to the main menu"

# Down and Space (select as b does): Settings, with the wall 1 swatch at (305, 50).
Key Down
Key space
Capture settings
swatch=$(Pixel settings 310 55)
[ "$swatch" = "108,0,2" ] || fail "Settings does not show the wall 1 swatch in 108, 0, 2: $swatch"
echo "ok: Settings with the wall 1 swatch"

# Left held lowers wall 1 red; y leaves without saving.
Hold Left 0.4
Capture lowered
lowered=$(Pixel lowered 310 55)
[ "$lowered" != "108,0,2" ] || fail "holding Left did not change the wall 1 colour"
Key y
[ "$(cat "$SETTINGS")" = "$DEFAULTS" ] || fail "leaving Settings with y wrote the settings file"
echo "ok: Left held changed the swatch to $lowered; y kept the file"

# Back to Settings: the lowered colour is still in memory. Right held for a
# second (60 passes a second) raises it past 108; b saves.
Key Down
Key b
Capture again
[ "$(Pixel again 310 55)" = "$lowered" ] || fail "the lowered colour was not kept in memory: $(Pixel again 310 55), expected $lowered"
Hold Right 1.0
Key b
ExpectAlive "saving the settings"
saved=$(FirstValue)
[ "$(tail -n +2 "$SETTINGS")" = "$(printf '0\n2\n185\n0\n3')" ] || fail "saving changed other values: $(cat "$SETTINGS")"
[ "$saved" -gt 108 ] && [ "$saved" -le 255 ] || fail "wall 1 red saved as $saved, expected above 108 after Right held for 1 s"
echo "ok: Right held and b saved wall 1 red as $saved"

# Up from Play selects Quit; b quits with status 0.
Key Up
Key b
for _ in $(seq 1 100); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$GAME_PID" 2>/dev/null && fail "the game was still running 10 s after Quit"
wait "$GAME_PID"
status=$?
GAME_PID=""
[ "$status" -eq 0 ] || fail "Quit ended the game with status $status, expected 0"
[ "$(FirstValue)" = "$saved" ] || fail "the settings file changed after saving"
echo "ok: Quit ended the game with status 0"
echo "PASS"
