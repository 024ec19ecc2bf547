#!/bin/bash
# End-to-end check, in a real window under a private Xvfb server, that a wall
# walked up to stays in view: in a short corridor the player starts facing
# its west end wall, holds the up arrow until the wall stops the walk (x = 64,
# pressed against the face), and the wall then fills the whole view above the
# HUD in wall 2's colour instead of giving way to sky and floor.
# Usage: bash tests/e2e/touch_wall.sh <game folder>   (for example build/game)
# Set QUORVEL_E2E_KEEP to a folder to keep the screenshots.
set -u

GAME_SOURCE=${1:?usage: touch_wall.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
source "$(dirname "$0")/../lib/xgame.sh"

KEY_DOWN=""
OnCleanup() {
    [ -n "$KEY_DOWN" ] && xdotool keyup --window "$WINDOW" "$KEY_DOWN" 2>/dev/null
}

RequireTools Xvfb xdotool xwd convert
MakeWorkFolder quorvel-e2e-wall
StartXvfb 141 190

# One level: a 5 x 3 corridor, the start in column 3 facing west (180), the
# goal behind the player in column 4.
CopyGame "$GAME_SOURCE"
OneLevel $'5\n3\n180\n3\n2\n4\n2\nXXXXX\nX000X\nXXXXX\n'

LaunchGame
WaitForWindow
WaitForStartLine
sleep 0.5

# Pixels of wall 2's default colour (185, 0, 3) in the view above the HUD
# (lines 0..209) of a 320x240 capture of the window.
WallPixels() {
    "$CONVERT" "$1" -crop 320x210+0+0 +repage -fill white -opaque "rgb(185,0,3)" -fill black +opaque white \
        -colorspace Gray -format "%[fx:round(mean*w*h)]" info:
}

# Polls up to 5 s for a frame of play: sky at the top of the centre column.
AwaitPlay() {
    for _ in $(seq 1 50); do
        if TryCapture "$WORK/now.png" -sample 320x240\! &&
            [ "$(PixelAt "$WORK/now.png" 182 0)" = "1,73,255" ]; then
            return 0
        fi
        GameRunning || fail "the game ended early"
        sleep 0.1
    done
    return 1
}

# Splash (any key), then Play ("b" on the first item). Should the window not
# yet have taken the first key, a "b" leaves the splash instead and the next
# one chooses Play.
xdotool key --window "$WINDOW" F1
sleep 1
shown=""
for _ in 1 2 3; do
    xdotool key --window "$WINDOW" b
    AwaitPlay && { shown=1; break; }
done
[ -n "$shown" ] || fail "no frame of play after choosing Play"
Keep wall-ahead
before=$(WallPixels "$WORK/now.png")
[ "$before" -lt 60000 ] || fail "the wall already fills the view from the start ($before pixels)"
echo "ok: the end wall ahead, $before of 67200 view pixels"

# 96 world units to the face at x = 64: 24 steps of 4; a second is plenty.
xdotool keydown --window "$WINDOW" Up
KEY_DOWN=Up
sleep 1.5
xdotool keyup --window "$WINDOW" Up
KEY_DOWN=""
sleep 0.5
Capture "$WORK/now.png" -sample 320x240\!
Keep wall-touched
after=$(WallPixels "$WORK/now.png")
[ "$after" -eq 67200 ] || fail "pressed against the wall, only $after of 67200 view pixels show it"
echo "ok: pressed against the wall, it fills the view ($after pixels in wall 2)"

xdotool key --window "$WINDOW" Escape   # Escape does nothing in play
xdotool key --window "$WINDOW" Return   # Start: back to the menu
sleep 0.5
xdotool key --window "$WINDOW" Escape
ExpectExit "Escape at the menu" 0
# The refused steps' lines are out once the game has ended.
grep -qx whops "$WORK/stdout.txt" || fail "the wall never stopped the walk (no \"whops\" on standard output)"
echo "ok: the wall refused the steps into it"
echo "PASS"
