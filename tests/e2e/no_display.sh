#!/bin/bash
# Without a display the game cannot show a window: it must say so in one line
# and stop, rather than wait unseen at its splash screen. The line is the
# designed one on standard output when no video surface is granted, or the
# game's own on standard error when only an invisible one is.
set -u
GAME_DIR=${1:?usage: no_display.sh GAME_DIR}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp -r "$GAME_DIR" "$WORK/game"
cd "$WORK/game" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 ./quorvel >"$WORK/out.txt" 2>"$WORK/err.txt"
status=$?
if [ "$status" -eq 124 ]; then
    echo "FAIL: the game was still running 20 s later without a display"
    exit 1
fi
if [ "$status" -eq 0 ]; then
    echo "FAIL: the game ended with status 0 without a display"
    exit 1
fi
out=$(cat "$WORK/out.txt")
# SDL itself may add its own lines on standard error; the game's is the one
# that names the display.
err=$(grep -c "no display" "$WORK/err.txt")
if ! { [ "$out" = "SDL_SetVideoMode screen not initialised." ] || { [ -z "$out" ] && [ "$err" -eq 1 ]; }; }; then
    echo "FAIL: expected one line about the missing display, got on standard output:"
    cat "$WORK/out.txt"
    echo "and on standard error:"
    cat "$WORK/err.txt"
    exit 1
fi
echo "ok: without a display: status $status, $(cat "$WORK/out.txt" "$WORK/err.txt")"
echo "PASS"
