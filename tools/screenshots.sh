#!/bin/bash
# Takes the README's screenshots from the real game in a private Xvfb window:
# the main menu, Settings, a frame of play with the stats and compass shown,
# and the win screen; with --all also Info and Credits. Each is the 320x240
# screen scaled 2x, as a PNG.
# Usage: bash tools/screenshots.sh [--all] <game folder> <output folder>
#        (make screenshots runs it on build/game into docs/screenshots)
set -u

ALL=""
if [ "${1:-}" = "--all" ]; then
    ALL=1
    shift
fi
GAME_SOURCE=${1:?usage: screenshots.sh [--all] <game folder> <output folder>}
OUTPUT=${2:?usage: screenshots.sh [--all] <game folder> <output folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
mkdir -p "$OUTPUT" && OUTPUT=$(cd "$OUTPUT" && pwd) || exit 1
WINDOW_NAME="Quorvel! 3D"

fail() {
    echo "screenshots: $*" >&2
    exit 1
}

for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (see scripts/install-deps)"
done
CONVERT=/usr/bin/convert
[ -x "$CONVERT" ] || CONVERT=$(command -v convert) || fail "ImageMagick (convert) is not installed"

WORK=$(mktemp -d /tmp/quorvel-shots-XXXXXX) || fail "cannot make a temporary folder"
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
for n in $(seq 191 240); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        DISPLAY_NUMBER=$n
        break
    fi
done
[ -n "$DISPLAY_NUMBER" ] || fail "no free X display number in 191..240"
export DISPLAY=":$DISPLAY_NUMBER"
unset WAYLAND_DISPLAY XAUTHORITY
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start on $DISPLAY"
    sleep 0.1
done

# The game plays one showcase maze: a corridor east to the goal, with
# openings on both sides, so that holding Up walks straight into the goal.
cp -r "$GAME_SOURCE" "$WORK/game" || fail "cannot copy the game folder"
rm -f "$WORK/game/Quorvel/settings.set" "$WORK/game/Quorvel/"lvl*.qlv
cat >"$WORK/game/Quorvel/lvl0.qlv" <<'LEVEL'
9
7
0
2
3
8
3
XXXXXXXXX
X0X0X0X0X
X0000000X
X0X0X0X0X
X0XXXXX0X
X0000000X
XXXXXXXXX
LEVEL

(cd "$WORK/game" && SDL12COMPAT_WINDOW_SCALING=3 exec ./quorvel >"$WORK/stdout.txt" 2>&1) &
GAME_PID=$!
WINDOW=""
for _ in $(seq 1 100); do
    WINDOW=$(xdotool search --name "$WINDOW_NAME" 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
done
[ -n "$WINDOW" ] || fail "no game window within 10 s"
for _ in $(seq 1 50); do
    grep -q "Serial Cable is working" "$WORK/stdout.txt" && break
    sleep 0.1
done
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
sleep 0.3

Key() {
    xdotool key "$1"
    sleep 0.25
}

# Saves the window as $OUTPUT/$1.png: the 320x240 screen, scaled 2x.
Shot() {
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before the $1 screen"
    xwd -id "$WINDOW" -silent >"$WORK/shot.xwd" || fail "cannot capture the window"
    "$CONVERT" "xwd:$WORK/shot.xwd" -sample 320x240 -scale 200% -strip \
        -define png:exclude-chunks=date,time "png:$OUTPUT/$1.png" || fail "cannot write $1.png"
    echo "screenshots: $OUTPUT/$1.png"
}

Key b                       # past the splash
Shot menu
if [ -n "$ALL" ]; then
    Key Down; Key Down; Key b
    Shot info
    Key y; Key Down; Key Down; Key Down; Key b
    Shot credits
    Key y
fi
Key Down; Key b             # Settings, "Wall 1 G" selected
Key Down
Shot settings
Key y; Key b                # back, and Play
Key a                       # show the stats
xdotool keydown Up; sleep 0.6; xdotool keyup Up; sleep 0.25
Shot play
xdotool keydown Up; sleep 2.5; xdotool keyup Up; sleep 0.25
Shot win
Key Return                  # leaves the win screen; its release ends the next maze
Key Escape                  # and the menu quits
for _ in $(seq 1 50); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
done
