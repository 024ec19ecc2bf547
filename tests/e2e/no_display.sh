#!/bin/bash
# Without a display the game cannot show a window: it must say so in one line
# and stop, rather than wait unseen at its splash screen.
set -u
GAME_DIR=${1:?usage: no_display.sh GAME_DIR}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp -r "$GAME_DIR" "$WORK/game"
cd "$WORK/game" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 ./quorvel >"$WORK/out.txt" 2>/dev/null
status=$?
if [ "$status" -eq 124 ]; then
    echo "FAIL: the game was still running 20 s later without a display"
    exit 1
fi
if [ "$status" -eq 0 ]; then
    echo "FAIL: the game ended with status 0 without a display"
    exit 1
fi
lines=$(wc -l <"$WORK/out.txt")
if [ "$lines" -ne 1 ] || ! grep -Eq "no display|screen not initialised" "$WORK/out.txt"; then
    echo "FAIL: expected one line about the missing display, got:"
    cat "$WORK/out.txt"
    exit 1
fi
echo "ok: without a display: status $status, $(cat "$WORK/out.txt")"
echo "PASS"
