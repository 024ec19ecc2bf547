#!/bin/bash
# Takes the README's screenshots from the real game in a private Xvfb window:
# the main menu, Settings, a frame of play with the stats and compass shown,
# and the win screen; with --all also Info and Credits. Each is the 320x240
# screen scaled 2x, as a PNG.
# Usage: bash tools/maintainer/screenshots.sh [--all] <game folder> <output folder>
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
source "$(dirname "$0")/../../tests/lib/xgame.sh"
FAIL_PREFIX="screenshots: "

RequireTools Xvfb xdotool xwd convert
MakeWorkFolder quorvel-shots
StartXvfb 191 240

# The game plays one showcase maze: a corridor east to the goal, with
# openings on both sides, so that holding Up walks straight into the goal.
CopyGame "$GAME_SOURCE"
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

LaunchGame SDL12COMPAT_WINDOW_SCALING=3
WaitForWindow
WaitForStartLine
FocusWindow
sleep 0.3

# Saves the window as $OUTPUT/$1.png: the 320x240 screen, scaled 2x.
Shot() {
    GameRunning || fail "the game ended before the $1 screen"
    Capture "$OUTPUT/$1.png" -sample 320x240 -scale 200% -strip -define png:exclude-chunks=date,time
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
WaitForGameEnd 5 || true   # the exit trap ends it otherwise
