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
DEFAULTS=$(printf '108\n0\n2\n185\n0\n3')
source "$(dirname "$0")/../lib/xgame.sh"

RequireTools Xvfb xdotool xwd convert
MakeWorkFolder quorvel-e2e-menu
StartXvfb 141 190

# A fresh copy of the game folder, so that the settings file stays out of the build.
CopyGame "$GAME_SOURCE"
SETTINGS="$WORK/game/Quorvel/settings.set"
rm -f "$SETTINGS"
LaunchGame
WaitForWindow
WaitForStartLine
FocusWindow
sleep 0.3

# Holds a key down for the given seconds.
Hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
    sleep 0.25
}

# Captures the window into $WORK/$1.png and sets SCALE (window pixels per
# screen pixel).
CaptureScreen() {
    Capture "$WORK/$1.png"
    local width
    width=$("$CONVERT" "$WORK/$1.png" -format "%w" info:)
    SCALE=$((width / 320))
    [ "$SCALE" -ge 1 ] || fail "the window is only $width pixels wide"
}

# "r,g,b" of screen pixel (x, y), read from the middle of its block in capture $1.
Pixel() {
    PixelAt "$WORK/$1.png" $(($2 * SCALE + SCALE / 2)) $(($3 * SCALE + SCALE / 2))
}

FirstValue() {
    head -n 1 "$SETTINGS"
}

ExpectAlive() {
    GameRunning || fail "the game ended during: $1"
}

# The splash; b goes on to the main menu, shown over the backdrop's sky.
[ "$(cat "$SETTINGS")" = "$DEFAULTS" ] || fail "start-up did not write the default settings"
Key b
ExpectAlive "leaving the splash screen"
CaptureScreen menu
sky=$(Pixel menu 60 5)
[ "$sky" = "1,73,255" ] || fail "the main menu does not show the backdrop's sky at (60, 5): $sky"
echo "ok: main menu over the backdrop"

# Down twice and b: Info, on black. y goes back.
Key Down
Key Down
Key b
CaptureScreen info
# (250, 70) lies right of Info's short fourth line, on the backdrop's wall.
[ "$(Pixel menu 250 70)" != "0,0,0" ] || fail "the backdrop is black at (250, 70)"
[ "$(Pixel info 250 70)" = "0,0,0" ] || fail "Info is not drawn on black: $(Pixel info 250 70) at (250, 70)"
Key y
CaptureScreen back
[ "$(Pixel back 60 5)" = "1,73,255" ] || fail "y on Info did not go back to the main menu"
echo "ok: Info on black, y back to the main menu"

# Down and Space (select as b does): Settings, with the wall 1 swatch at (305, 50).
Key Down
Key space
CaptureScreen settings
swatch=$(Pixel settings 310 55)
[ "$swatch" = "108,0,2" ] || fail "Settings does not show the wall 1 swatch in 108, 0, 2: $swatch"
echo "ok: Settings with the wall 1 swatch"

# Left held lowers wall 1 red; y leaves without saving.
Hold Left 0.4
CaptureScreen lowered
lowered=$(Pixel lowered 310 55)
[ "$lowered" != "108,0,2" ] || fail "holding Left did not change the wall 1 colour"
Key y
[ "$(cat "$SETTINGS")" = "$DEFAULTS" ] || fail "leaving Settings with y wrote the settings file"
echo "ok: Left held changed the swatch to $lowered; y kept the file"

# Back to Settings: the lowered colour is still in memory. Right held for a
# second (60 passes a second) raises it past 108; b saves.
Key Down
Key b
CaptureScreen again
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
WaitForGameEnd 10 || fail "the game was still running 10 s after Quit"
[ "$GAME_STATUS" -eq 0 ] || fail "Quit ended the game with status $GAME_STATUS, expected 0"
[ "$(FirstValue)" = "$saved" ] || fail "the settings file changed after saving"
echo "ok: Quit ended the game with status 0"
echo "PASS"
