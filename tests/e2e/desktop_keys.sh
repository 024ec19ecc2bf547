#!/bin/bash
# End-to-end check of the desktop's own keys in the real program, in a real
# window under a private Xvfb server, at the splash screen:
#   - F12 saves the screen as quorvel-shot-001.bmp, 320x240, showing the
#     splash prompt, and says so in one line on standard error; a second F12
#     saves 002;
#   - neither F12 nor F11 ends the splash wait (they never reach the game),
#     while a key for the game still does.
# Full screen itself needs a window manager: fullscreen.sh switches it.
# Usage: bash tests/e2e/desktop_keys.sh <game folder>   (for example build/game)
set -u

GAME_SOURCE=${1:?usage: desktop_keys.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
source "$(dirname "$0")/../lib/xgame.sh"

RequireTools Xvfb xdotool xwd convert
MakeWorkFolder quorvel-e2e
StartXvfb 141 190
CopyGame "$GAME_SOURCE"
LaunchGame
WaitForWindow
WaitForStartLine
sleep 0.5

# Waits up to 5 s for a line on the game's standard error.
ExpectLine() {
    AwaitLine "$1" stderr || fail "the game did not print \"$1\" on standard error"
}

# 1. F12 saves the splash screen, at 320x240, under the first number.
xdotool key --window "$WINDOW" F12
ExpectLine "Screenshot saved: quorvel-shot-001.bmp"
SHOT="$WORK/game/quorvel-shot-001.bmp"
[ -f "$SHOT" ] || fail "quorvel-shot-001.bmp is not in the game folder"
size=$(ImageSize "bmp:$SHOT")
[ "$size" = "320x240" ] || fail "the screenshot is $size, expected 320x240"
# The prompt "Press B to continue" at (75, 200); the floor left of it is dark.
prompt=$(PromptPixels "bmp:$SHOT")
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
GameRunning || fail "the game ended during the hot keys"
xdotool key --window "$WINDOW" F12
ExpectLine "Screenshot saved: quorvel-shot-003.bmp"
prompt=$(PromptPixels "bmp:$WORK/game/quorvel-shot-003.bmp")
[ "$prompt" -gt 150 ] || fail "the splash screen was left after F11 and F12 ($prompt white pixels where the prompt is)"
echo "ok: F11 and F12 did not end the splash wait"

# 3. A key for the game still goes on, to the menu.
xdotool key --window "$WINDOW" b
sleep 1
xdotool key --window "$WINDOW" F12
ExpectLine "Screenshot saved: quorvel-shot-004.bmp"
prompt=$(PromptPixels "bmp:$WORK/game/quorvel-shot-004.bmp")
[ "$prompt" -lt 20 ] || fail "b did not leave the splash screen ($prompt white pixels where the prompt is)"
echo "ok: b went on past the splash screen"

# Standard output holds the start-up line alone; the screenshot lines are
# the game's own diagnostics.
[ "$(cat "$WORK/stdout.txt")" = "If you can read this then your Serial Cable is working!" ] ||
    fail "standard output holds more than the start-up line"
grep -v -e "^Screenshot saved: quorvel-shot-00[1-4].bmp$" -e "^Gamepad: none$" "$WORK/stderr.txt" | grep . &&
    fail "the game printed more than the pad and screenshot lines on standard error"
echo "ok: standard output holds only the start-up line, standard error only the pad and screenshot lines"

xdotool key --window "$WINDOW" Escape
ExpectExit "Escape" 0
echo "PASS"
