#!/bin/bash
# End-to-end check of Play with level files the game cannot play, in a real
# window under a private Xvfb server:
#   - a named pipe, a folder and two headers the loader refuses are all the
#     levels there are: Play neither hangs nor plays garbage; it names each
#     file once (what each line says is the maze selection's unit test), says
#     that nothing can be played, and the menu is back;
#   - a second Play says it all again, once;
#   - with a good level added, Play passes over the others and plays it;
#   - Escape quits from the menu with status 0.
# Usage: bash tests/e2e/unplayable_levels.sh <game folder>   (for example build/game)
set -u

GAME_SOURCE=${1:?usage: unplayable_levels.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
source "$(dirname "$0")/../lib/xgame.sh"

RequireTools Xvfb xdotool xwd convert
MakeWorkFolder quorvel-e2e-unplayable
StartXvfb 141 190

CopyGame "$GAME_SOURCE"
LEVELS=$WORK/game/Quorvel
rm -f "$LEVELS"/lvl*.qlv
mkfifo "$LEVELS/lvl3.qlv"
mkdir "$LEVELS/lvl11.qlv"
printf '\357\273\2775\n5\n0\n2\n2\n4\n4\nXXXXX\nX000X\nX0X0X\nX000X\nXXXXX\n' >"$LEVELS/lvl5.qlv"  # a byte-order mark
printf '5\n5\n0\n2\nabc\n' >"$LEVELS/lvl20.qlv"
EXPECTED="Quorvel/lvl11.qlv
Quorvel/lvl20.qlv
Quorvel/lvl3.qlv
Quorvel/lvl5.qlv"
NOTHING="No level file Quorvel/lvl0.qlv to Quorvel/lvl24.qlv can be played; back to the menu."

# Waits up to 5 s (times SLOW) for standard error to hold the "nothing to
# play" line $1 times.
AwaitNothingLines() {
    for _ in $(seq 1 $((50 * SLOW))); do
        [ "$(grep -cxF "$NOTHING" "$WORK/stderr.txt")" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# The lines of one game about levels (lines $1 to $2 of them): one naming
# each file, in any order, then the last line.
CheckGameLines() {
    local lines
    lines=$(grep -E '^(Quorvel/lvl|No level file)' "$WORK/stderr.txt" | sed -n "$1,$2p")
    [ "$(echo "$lines" | tail -n 1)" = "$NOTHING" ] || fail "game $3 did not end with the line: $NOTHING"
    [ "$(echo "$lines" | head -n -1 | sed 's/: .*//' | sort)" = "$EXPECTED" ] || fail "game $3 said:
$lines"
}

LaunchGame
WaitForWindow
LeaveSplashForMenu

# 1. Play with nothing playable: back at the menu, each file named once.
xdotool key --window "$WINDOW" b
AwaitNothingLines 1 || fail "Play did not come back with the line: $NOTHING"
WaitForScreen IsMenu 30 || fail "the menu is not shown after Play found nothing to play"
CheckGameLines 1 5 1
echo "ok: nothing to play, each file named once, back at the menu"

# 2. A second game says it again.
sleep 0.3
xdotool key --window "$WINDOW" b
AwaitNothingLines 2 || fail "the second Play did not come back"
CheckGameLines 6 10 2
WaitForScreen IsMenu 30 || fail "the menu is not shown after the second Play"
echo "ok: a second game says it again"

# 3. A good level among them is the one that is played.
printf '5\n5\n0\n2\n2\n4\n4\nXXXXX\nX000X\nX0X0X\nX000X\nXXXXX\n' >"$LEVELS/lvl17.qlv"
sleep 0.3
xdotool key --window "$WINDOW" b
WaitForScreen IsPlay 50 || fail "no frame of play with a good level among the others"
sleep 0.3
GameRunning || fail "the game ended during play"
grep -q "lvl17" "$WORK/stderr.txt" && fail "the good level was reported: $(grep lvl17 "$WORK/stderr.txt")"
echo "ok: the good level is played"

# 4. Start back to the menu, then Escape quits.
xdotool key --window "$WINDOW" Return
WaitForScreen IsMenu 50 || fail "Return did not lead back to the menu"
xdotool key --window "$WINDOW" Escape
ExpectExit "Escape at the menu" 0
echo "PASS"
