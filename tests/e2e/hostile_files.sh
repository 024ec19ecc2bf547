#!/bin/bash
# End-to-end check of the real program with hostile files in its game folder,
# in a real window under a private Xvfb server:
#   - a FIFO as settings.set and as arrow5.bmp, and a 102-byte splash.bmp
#     declaring 60000 x 60000 pixels: the splash screen still comes up at
#     once, in little memory, each file named in one line on standard error,
#     the FIFO left as it was, and a button goes on to the menu;
#   - arial.ttf cut to 70,000 bytes: the game starts and says in one line
#     that the font cannot be used;
#   - a file size limit smaller than a screenshot: F12 says "File too large"
#     and leaves no file, and the game goes on;
#   - the level tool's render with that 102-byte picture as an arrow: it
#     names the picture in one line, says arrows were refused (not that
#     there are none) and draws the frame, in bounded memory.
# Usage: bash tests/e2e/hostile_files.sh <game folder>   (for example build/game)
set -u

GAME_SOURCE=${1:?usage: hostile_files.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
MAX_RSS_KB=400000
source "$(dirname "$0")/../lib/xgame.sh"

RequireTools Xvfb xdotool xwd convert python3
MakeWorkFolder quorvel-e2e
StartXvfb 191 240

# A 102-byte BMP file whose header declares 60000 x 60000 pixels.
MakeBomb() {
    python3 - "$1" <<'PY'
import struct, sys
header = b"BM" + struct.pack("<IHHI", 102, 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, 60000, 60000, 1, 24, 0, 0, 0, 0, 0, 0)
open(sys.argv[1], "wb").write(header + info + b"\x80" * 48)
PY
}

ExpectError() {
    grep -qF "$1" "$WORK/stderr.txt" || fail "standard error does not say \"$1\""
}

# 1. FIFOs and a picture that declares far more pixels than it holds.
CopyGame "$GAME_SOURCE"
rm -f "$WORK/game/Quorvel/settings.set" "$WORK/game/Quorvel/arrow5.bmp"
mkfifo "$WORK/game/Quorvel/settings.set" "$WORK/game/Quorvel/arrow5.bmp"
MakeBomb "$WORK/game/Quorvel/splash.bmp"
LaunchGame
WaitForWindow
WaitForStartLine
sleep 0.5
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$GAME_PID/status")
[ "$rss" -lt "$MAX_RSS_KB" ] || fail "the game holds $rss kB at the splash screen"
ExpectError "Quorvel/settings.set: cannot be opened (not a regular file)"
ExpectError "Quorvel/arrow5.bmp: picture not loaded (not a regular file)"
ExpectError "Quorvel/splash.bmp: picture not loaded (declares 60000 x 60000 pixels"
[ -p "$WORK/game/Quorvel/settings.set" ] || fail "settings.set is no longer the FIFO it was"
prompt=$(Capture "$WORK/splash.png" && PromptPixels "$WORK/splash.png" 3)
[ "$prompt" -gt 1500 ] || fail "the splash prompt is not drawn ($prompt white pixels)"
echo "ok: FIFOs and a 60000 x 60000 splash: splash screen up in $rss kB, one line each"
xdotool key --window "$WINDOW" b
sleep 1
GameRunning || fail "the game ended after B at the splash screen"
xdotool key --window "$WINDOW" Escape
ExpectExit "Escape at the menu" 0
[ -p "$WORK/game/Quorvel/settings.set" ] || fail "settings.set was replaced on the way out"

# 2. A font file cut short.
CopyGame "$GAME_SOURCE"
truncate -s 70000 "$WORK/game/Quorvel/arial.ttf"
LaunchGame
WaitForWindow
WaitForStartLine
sleep 0.5
ExpectError "Quorvel/arial.ttf: cannot use the font (it opens but draws no letters"
[ "$(grep -c 'arial.ttf' "$WORK/stderr.txt")" -eq 1 ] || fail "the font was reported more than once"
xdotool key --window "$WINDOW" Escape
ExpectExit "Escape at the splash screen" 0
echo "ok: a font cut short is reported in one line"

# 3. F12 beyond the file size limit (100 kB; a screenshot is about 225 kB).
CopyGame "$GAME_SOURCE"
ulimit -S -f 100
LaunchGame
ulimit -S -f unlimited
WaitForWindow
WaitForStartLine
sleep 0.5
xdotool key --window "$WINDOW" F12
AwaitLine "Screenshot not saved: writing quorvel-shot-001.bmp: File too large" stderr \
    || fail "F12 past the file size limit did not say \"File too large\""
sleep 0.5
GameRunning || fail "the game ended at a write past the file size limit"
leftover=$(find "$WORK/game" -maxdepth 1 -name '*quorvel-shot-*' | head -n 1)
[ -z "$leftover" ] || fail "a failed screenshot left $leftover behind"
xdotool key --window "$WINDOW" Escape
ExpectExit "Escape at the splash screen" 0
echo "ok: F12 past the file size limit says File too large and leaves no file"

# 4. The level tool reads its arrows the same way.
MakeBomb "$WORK/game/Quorvel/arrow5.bmp"
(cd "$WORK/game" && ulimit -v 2000000 && exec timeout 30 ./quorvel-level render Quorvel/lvl0.qlv -o "$WORK/frame.bmp" \
    >"$WORK/stdout.txt" 2>"$WORK/stderr.txt")
status=$?
ExpectError "Quorvel/arrow5.bmp: picture not loaded (declares 60000 x 60000 pixels"
[ "$status" -eq 0 ] || fail "render ended with status $status"
[ -f "$WORK/frame.bmp" ] || fail "render drew no frame"
grep -qF "render: arrow pictures in ./Quorvel were refused; a refused one is not drawn" "$WORK/stdout.txt" &&
    ! grep -q "no arrow pictures" "$WORK/stdout.txt" || fail "render did not say the arrows were refused: $(cat "$WORK/stdout.txt")"
echo "ok: render names the 60000 x 60000 arrow in one line, says the arrows were refused, and draws the frame"

echo "PASS"
