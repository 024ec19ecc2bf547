#!/bin/bash
# End-to-end check of the real program at its splash screen, in a real window
# under a private Xvfb server:
#   - the window appears and shows the "Press B to continue" prompt;
#   - waiting at the splash screen keeps the CPU mostly idle;
#   - Escape ends the game with status 0;
#   - a button key ("b") goes on past the splash screen to the menu, where Escape ends it with status 0;
#   - closing the window ends the game with status 0.
# Usage: bash tests/e2e/splash.sh <game folder>   (for example build/game)
set -u

GAME_SOURCE=${1:?usage: splash.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
MAX_IDLE_CPU_PERCENT=30
source "$(dirname "$0")/../lib/xgame.sh"

RequireTools Xvfb xdotool xwd c++ convert
MakeWorkFolder quorvel-e2e
StartXvfb 90 140

# Each run plays from a fresh copy of the game folder.
StartGame() {
    CopyGame "$GAME_SOURCE"
    LaunchGame
    WaitForWindow
    WaitForStartLine    # the splash is drawn once the start-up line is out
    sleep 0.5
}

# 1. The splash screen and its prompt.
StartGame
Capture "$WORK/splash.png"
size=$(ImageSize "$WORK/splash.png")
[ "$size" = "960x720" ] || fail "the window is $size, expected 960x720 (320x240 scaled 3x)"
# The prompt sits at (75, 200) on the 320x240 screen, (225, 600) in the window.
prompt=$(PromptPixels "$WORK/splash.png" 3)
left=$(WhitePixels "$WORK/splash.png" 210x120+0+600)
[ "$prompt" -gt 1500 ] || fail "the prompt is not drawn: $prompt white pixels where it belongs"
[ "$left" -eq 0 ] || fail "$left white pixels left of the prompt, where the floor is dark"
[ -n "${QUORVEL_E2E_KEEP:-}" ] && cp "$WORK/splash.png" "$QUORVEL_E2E_KEEP"
echo "ok: splash window 960x720, prompt drawn ($prompt white pixels)"

# 2. Waiting at the splash screen hardly uses the CPU.
percent=$(CpuPercent 3)
[ "$percent" -lt "$MAX_IDLE_CPU_PERCENT" ] || fail "waiting at the splash screen used $percent% of a core"
echo "ok: splash wait used $percent% of a core"

# 3. Escape leaves.
xdotool key --window "$WINDOW" Escape
ExpectExit "Escape at the splash screen" 0
[ -f "$WORK/game/Quorvel/settings.set" ] || fail "the settings file was not created"

# 4. A button goes on past the splash screen.
StartGame
xdotool key --window "$WINDOW" b
sleep 1
GameRunning || fail "the game ended after B at the splash screen instead of showing the menu"
Capture "$WORK/menu.png"
prompt=$(PromptPixels "$WORK/menu.png" 3)
[ "$prompt" -lt 200 ] || fail "the splash prompt is still shown after B ($prompt white pixels)"
echo "ok: B at the splash screen goes on to the menu"
xdotool key --window "$WINDOW" Escape
ExpectExit "Escape at the menu" 0

# 5. The window's close button ends the game.
StartGame
CloseWindow
ExpectExit "closing the window" 0

echo "PASS"
