#!/bin/bash
# The desktop game's own frames of the screens the browser test compares:
# the real program in a window under a private Xvfb server, driven by keys,
# each frame saved by its screenshot key (F12, the 320x240 screen exactly as
# presented) and written as raw RGB (320*240*3 bytes) to <output>/<name>.rgb:
#   splash, menu (Play highlighted), info, credits, settings (Wall 1 R
#   highlighted), play (the first frame of the level, stats shown).
# The game plays the one level file given, as lvl0.qlv.
# Usage: bash tests/web/desktop_frames.sh <game folder> <level file> <output folder>
set -u

GAME_SOURCE=${1:?usage: desktop_frames.sh <game folder> <level file> <output folder>}
LEVEL=${2:?usage: desktop_frames.sh <game folder> <level file> <output folder>}
OUTPUT=${3:?usage: desktop_frames.sh <game folder> <level file> <output folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
mkdir -p "$OUTPUT" && OUTPUT=$(cd "$OUTPUT" && pwd) || exit 1
source "$(dirname "$0")/../lib/xgame.sh"
FAIL_PREFIX="desktop frames: "

RequireTools Xvfb xdotool convert
MakeWorkFolder quorvel-desktop-frames
StartXvfb 241 290

CopyGame "$GAME_SOURCE"
rm -f "$WORK/game/Quorvel/settings.set" "$WORK/game/Quorvel/"lvl*.qlv
cp "$LEVEL" "$WORK/game/Quorvel/lvl0.qlv" || fail "cannot copy the level $LEVEL"
LaunchGame
WaitForWindow
WaitForStartLine
FocusWindow
sleep 0.5

SHOTS=0
# Saves the frame on show as $OUTPUT/$1.rgb.
Shot() {
    GameRunning || fail "the game ended before the $1 screen"
    SHOTS=$((SHOTS + 1))
    local bmp
    bmp=$(printf '%s/game/quorvel-shot-%03d.bmp' "$WORK" "$SHOTS")
    xdotool key F12
    for _ in $(seq 1 50); do
        if [ -s "$bmp" ] && "$CONVERT" "$bmp" -depth 8 "rgb:$OUTPUT/$1.rgb" 2>/dev/null &&
            [ "$(stat -c %s "$OUTPUT/$1.rgb")" -eq $((320 * 240 * 3)) ]; then
            return 0
        fi
        sleep 0.1
    done
    fail "no screenshot of the $1 screen ($bmp)"
}

Shot splash
Key b
Shot menu
Key Down; Key Down; Key b
Shot info
Key y; Key Down; Key Down; Key Down; Key b
Shot credits
Key y; Key Down; Key b
Shot settings
Key y; Key b               # back without saving, then Play
Key a                      # the stats
Shot play
Key Return                 # back to the menu
Key Escape
WaitForGameEnd 5 || true   # the exit trap ends it otherwise
