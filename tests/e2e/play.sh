#!/bin/bash
# End-to-end check of a game played in a real window under a private Xvfb
# server, with the keyboard only:
#   - splash screen (any key), main menu ("b" on Play), into the one level
#     file present: a straight corridor, with the compass shown and the stats
#     hidden;
#   - holding the up arrow walks the corridor to its goal;
#   - the win screen shows "You WIN!" on black at (130, 70);
#   - s (a key, not a button) leaves the win screen up; keypad = (volume up,
#     a button) leaves it for the next maze, and keypad Enter (Start) leaves
#     that maze for the menu;
#   - walked again, Return (Start) leaves the win screen, and its release
#     ends the next maze, back to the menu;
#   - Escape quits from the menu with status 0.
# Usage: bash tests/e2e/play.sh <game folder>   (for example build/game)
# Set QUORVEL_E2E_KEEP to a folder to keep the screenshots.
set -u

GAME_SOURCE=${1:?usage: play.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
source "$(dirname "$0")/../lib/xgame.sh"

# A key still held down is let go.
KEY_DOWN=""
OnCleanup() {
    [ -n "$KEY_DOWN" ] && xdotool keyup --window "$WINDOW" "$KEY_DOWN" 2>/dev/null
}

RequireTools Xvfb xdotool xwd convert
MakeWorkFolder quorvel-e2e-play
StartXvfb 141 190

# The game folder, with a single level: whatever rand() % 25 draws, the game
# plays the one file that opens. A 9 x 3 corridor from column 2 to the goal
# in column 8, facing it: 96 -> 449 world units, 89 steps of 4.
CopyGame "$GAME_SOURCE"
OneLevel "$CORRIDOR_LEVEL"

LaunchGame
WaitForWindow

# 1. Splash screen, then the main menu.
LeaveSplashForMenu
Keep menu
echo "ok: splash screen left, menu shown"

# 2. Play: "b" selects the Play item. The run starts with the compass shown
# (the arrow at the panel's left end) and the stats hidden (the rest black).
xdotool key --window "$WINDOW" b
WaitForScreen IsPlay 50 || fail "no frame of play after choosing Play"
Keep play
[ "$(NotBlack "$WORK/now.png" 30x30+0+210)" -gt 20 ] || fail "no compass arrow at the start of play"
[ "$(Brightest "$WORK/now.png" 290x30+30+210)" -eq 0 ] || fail "the panel beside the arrow is not black"
echo "ok: the maze is shown, with the compass and without the stats"

# Holds the up arrow until the goal is reached.
WalkToTheGoal() {
    xdotool keydown --window "$WINDOW" Up
    KEY_DOWN=Up
    WaitForScreen IsWinScreen 150 || fail "the win screen did not appear within 15 s of walking"
    xdotool keyup --window "$WINDOW" Up
    KEY_DOWN=""
}

# 3. Walk to the goal.
WalkToTheGoal
Keep win
echo "ok: walked to the goal, win screen shown"

# The win screen takes buttons only: s stays a key and leaves it up, keypad =
# stands for volume up, a button, and goes on to the next maze, where keypad
# Enter is Start.
xdotool key --window "$WINDOW" s
sleep 0.5
Shot "$WORK/now.png" && IsWinScreen "$WORK/now.png" || fail "s, a key, left the win screen"
xdotool key --window "$WINDOW" KP_Equal
WaitForScreen IsPlay 50 || fail "keypad = did not leave the win screen for the next maze"
echo "ok: s left the win screen up, keypad = went on to the next maze"
xdotool key --window "$WINDOW" KP_Enter
WaitForScreen IsMenu 50 || fail "keypad Enter did not leave the maze for the menu"
echo "ok: keypad Enter left the maze for the menu"

# Into the maze again and to its goal.
xdotool key --window "$WINDOW" b
WaitForScreen IsPlay 50 || fail "no frame of play after choosing Play again"
WalkToTheGoal
grep -qE "^(out|whops)$" "$WORK/stdout.txt" && fail "a step was refused on the way down the corridor"
echo "ok: walked to the goal again"

# The win screen keeps flickering until a button is pressed.
sleep 0.5
Shot "$WORK/now.png" && IsWinScreen "$WORK/now.png" || fail "the win screen did not stay up"
text=$(Brightest "$WORK/now.png" 190x50+130+70)
[ "$text" -lt 255 ] || fail "a colour component of \"You WIN!\" is 255"

# 4. Return (Start): its press leaves the win screen, its release ends the
# next maze; back at the menu.
xdotool keydown --window "$WINDOW" Return
KEY_DOWN=Return
sleep 0.3
xdotool keyup --window "$WINDOW" Return
KEY_DOWN=""
WaitForScreen IsMenu 50 || fail "Return on the win screen did not lead back to the menu"
sleep 0.5
Shot "$WORK/now.png" && IsMenu "$WORK/now.png" || fail "the menu did not stay up"
Keep back
echo "ok: Return left the win screen and the next maze, back to the menu"

# 5. Escape quits.
xdotool key --window "$WINDOW" Escape
ExpectExit "Escape quit" 0
echo "PASS"
