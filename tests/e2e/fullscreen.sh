#!/bin/bash
# End-to-end check of full screen in the real program, under a private Xvfb
# server (1280x1024) with openbox as the window manager, keys typed as a
# player types them (into the focused window):
#   - Alt+Return and F11 each switch from the 960x720 window to full screen
#     (1280x1024 at 0,0) and back;
#   - in full screen the picture keeps its 4:3 shape, 1280x960 between black
#     bars, and is crisp: every game pixel is one uniform 4x4 block, and the
#     blocks are exactly the picture F12 saves; the window is crisp too;
#   - in full screen the game goes on playing (turning turns the view) and
#     Return alone is still Start (back to the menu);
#   - smooth scaling, asked for with SDL12COMPAT_SCALE_METHOD=linear, blends
#     the pixels instead;
#   - QUORVEL_FULLSCREEN=1 starts the game in full screen;
#   - full screen is remembered: left in full screen, the next start is full
#     screen, left in the window, a window; the choice is the one line of
#     $XDG_CONFIG_HOME/quorvel/desktop.conf (its line ended by LF or CR LF),
#     and a bad file there is ignored with one line on standard error.
# Usage: bash tests/e2e/fullscreen.sh <game folder>   (for example build/game)
# Set QUORVEL_E2E_KEEP to a folder to keep the screenshots.
set -u

GAME_SOURCE=${1:?usage: fullscreen.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
source "$(dirname "$0")/../lib/xgame.sh"

OnFail() {
    if [ -n "${QUORVEL_E2E_KEEP:-}" ]; then
        mkdir -p "$QUORVEL_E2E_KEEP" && cp "$WORK"/*.png "$QUORVEL_E2E_KEEP/" 2>/dev/null
    fi
}

RequireTools Xvfb xdotool xwd convert openbox xprop xwininfo
MakeWorkFolder quorvel-e2e-fullscreen
StartXvfb 141 190
StartWindowManager

# One level, a corridor, so that every maze drawn is the same.
CopyGame "$GAME_SOURCE"
OneLevel "$CORRIDOR_LEVEL"

WINDOWED=960x720
FULL=1280x1024
PICTURE=1280x960+0+32  # 4:3 at 4x, centred: bars of 32 rows above and below

# Saves the whole screen as the PNG $1.
ScreenShot() {
    xwd -root -silent >"$WORK/root.xwd" || fail "cannot capture the screen"
    "$CONVERT" "xwd:$WORK/root.xwd" "png:$1" || fail "cannot convert the screen capture"
}

# Number of pixels of the picture $1 that differ from the picture $2.
Differing() {
    "$CONVERT" "$1" "$2" -metric AE -compare -format "%[distortion]" info: | awk '{printf "%d", $1}'
}

# Number of pixels of the PNG $1 that differ from the same picture with
# each <n>x<n> block ($2) made one colour: 0 when every block is uniform.
NotInBlocks() {
    local size n=$2
    size=$(ImageSize "$1")
    local w=${size%x*} h=${size#*x}
    "$CONVERT" "$1" -sample "$((w / n))x$((h / n))!" -sample "${w}x${h}!" "$WORK/blocks.png"
    Differing "$1" "$WORK/blocks.png"
}

# Saves the game's own 320x240 picture (F12) as the PNG $1.
GameShot() {
    local before
    before=$(grep -c "^Screenshot saved:" "$WORK/stderr.txt")
    Key F12
    for _ in $(seq 1 50); do
        [ "$(grep -c "^Screenshot saved:" "$WORK/stderr.txt")" -gt "$before" ] && break
        sleep 0.1
    done
    local name
    name=$(grep "^Screenshot saved:" "$WORK/stderr.txt" | tail -n 1 | sed 's/^Screenshot saved: //')
    [ -f "$WORK/game/$name" ] || fail "F12 saved no screenshot"
    "$CONVERT" "bmp:$WORK/game/$name" "png:$1" || fail "cannot read the screenshot $name"
}

# Switches with key $1 and waits for the window to be $2 (and at $3).
Switch() {
    Key "$1"
    AwaitGeometry "$2" "${3:-}" || fail "$1 did not make the window $2${3:-} (it is $(WindowGeometry))"
    sleep 0.5
}

# Checks that the whole screen shows the game crisp, in 4:3 between bars;
# $1 says where, the PNGs are named after it. $2, if given, is the part of
# the game's picture (w x h + x + y) that stays the same from pass to pass.
ExpectCrispFullScreen() {
    ScreenShot "$WORK/$1-screen.png"
    "$CONVERT" "$WORK/$1-screen.png" -crop "$PICTURE" +repage "$WORK/$1-picture.png"
    local bars
    bars=$("$CONVERT" "$WORK/$1-screen.png" \( +clone -crop 1280x32+0+0 +repage \) \
        \( -clone 0 -crop 1280x32+0+992 +repage \) -delete 0 -append -format "%[fx:round(255*maxima)]" info:)
    [ "$bars" -eq 0 ] || fail "$1: the bars above and below the picture are not black (brightest $bars)"
    local blurred
    blurred=$(NotInBlocks "$WORK/$1-picture.png" 4)
    [ "$blurred" -eq 0 ] || fail "$1: $blurred pixels of the full-screen picture are not in uniform 4x4 blocks"
    GameShot "$WORK/$1-game.png"
    "$CONVERT" "$WORK/$1-picture.png" -sample 320x240\! "$WORK/$1-small.png"
    local wrong
    local part=${2:-320x240+0+0}
    wrong=$(Differing "$WORK/$1-small.png[$part]" "$WORK/$1-game.png[$part]")
    [ "$wrong" -eq 0 ] || fail "$1: $wrong of the 4x4 blocks are not the game's own pixels"
    echo "ok: $1: full screen $FULL, the picture 4:3 between black bars, crisp 4x4 blocks of the game's pixels"
}

LaunchGame
WaitForWindow
WaitForStartLine
AwaitGeometry "$WINDOWED" || fail "the window is $(WindowGeometry), expected $WINDOWED"
FocusWindow
sleep 0.5
Key b   # past the splash screen
sleep 0.5
GameShot "$WORK/menu-game.png"
Key b   # Play
sleep 1

# 1. Alt+Return into full screen during play, crisp, and the game goes on.
Switch alt+Return "$FULL" +0+0
ExpectCrispFullScreen play
xdotool keydown Left
sleep 0.5
xdotool keyup Left
sleep 0.3
GameShot "$WORK/turned-game.png"
moved=$(Differing "$WORK/play-game.png" "$WORK/turned-game.png")
[ "$moved" -gt 1000 ] || fail "holding Left in full screen did not turn the view ($moved pixels changed)"
ExpectCrispFullScreen turned
echo "ok: the game goes on in full screen: Left turned the view"

# 2. Return alone is Start: back to the menu, still in full screen.
Key Return
sleep 0.5
GameShot "$WORK/back-game.png"
# The menu's highlighted line changes colour on every pass; below it the
# menu is the same picture as before.
STILL_MENU=320x150+0+90
changed=$(Differing "$WORK/menu-game.png[$STILL_MENU]" "$WORK/back-game.png[$STILL_MENU]")
[ "$changed" -eq 0 ] || fail "Return did not go back to the menu ($changed pixels differ from the menu)"
[ "$(WindowGeometry)" = "$FULL+0+0" ] || fail "Return changed the window to $(WindowGeometry)"
echo "ok: Return alone is Start in full screen: back at the menu"

# 3. Alt+Return back to the window, crisp at 3x; F11 both ways.
Switch alt+Return "$WINDOWED"
Capture "$WORK/window.png"
blurred=$(NotInBlocks "$WORK/window.png" 3)
[ "$blurred" -eq 0 ] || fail "$blurred pixels of the window are not in uniform 3x3 blocks"
echo "ok: Alt+Return back to the $WINDOWED window, crisp 3x3 blocks"
Switch F11 "$FULL" +0+0
ExpectCrispFullScreen menu "$STILL_MENU"
Switch F11 "$WINDOWED"
echo "ok: F11 into full screen and back"

Key Escape
ExpectExit "Escape at the menu" 0

# 4. Smooth scaling when asked for: the same check now finds blended pixels.
LaunchGame SDL12COMPAT_SCALE_METHOD=linear
WaitForWindow
WaitForStartLine
FocusWindow
sleep 0.5
Switch F11 "$FULL" +0+0
ScreenShot "$WORK/smooth-screen.png"
"$CONVERT" "$WORK/smooth-screen.png" -crop "$PICTURE" +repage "$WORK/smooth-picture.png"
blurred=$(NotInBlocks "$WORK/smooth-picture.png" 4)
[ "$blurred" -gt 10000 ] || fail "with SDL12COMPAT_SCALE_METHOD=linear the picture is still crisp ($blurred pixels blended)"
echo "ok: SDL12COMPAT_SCALE_METHOD=linear gives smooth scaling ($blurred pixels blended)"
Key Escape
ExpectExit "Escape at the splash screen" 0
rm -f "$XDG_CONFIG_HOME/quorvel/desktop.conf"  # left in full screen: the next part asks for it itself

# 5. Asked for at the start, as the handheld's launch script does: the splash
# screen is full screen and crisp, and F11 still gives the window back.
LaunchGame QUORVEL_FULLSCREEN=1
WaitForWindow
WaitForStartLine
AwaitGeometry "$FULL" +0+0 || fail "QUORVEL_FULLSCREEN=1 did not start in full screen (the window is $(WindowGeometry))"
FocusWindow
sleep 0.5
ExpectCrispFullScreen started
Switch F11 "$WINDOWED"
echo "ok: QUORVEL_FULLSCREEN=1 starts in full screen; F11 gives the window back"
Key Escape
ExpectExit "Escape at the splash screen" 0

# 6. Remembered between runs, as the player left it.
MEMORY="$XDG_CONFIG_HOME/quorvel/desktop.conf"
[ "$(cat "$MEMORY" 2>/dev/null)" = "fullscreen=0" ] || fail "F11 back to the window did not write fullscreen=0 to $MEMORY"
LaunchGame
WaitForWindow
WaitForStartLine
AwaitGeometry "$WINDOWED" || fail "left in the window, the next start is $(WindowGeometry), not the $WINDOWED window"
FocusWindow
sleep 0.5
Switch F11 "$FULL" +0+0
Key b
sleep 0.3
Key Escape   # at the menu: quit, still in full screen
ExpectExit "Escape at the menu in full screen" 0
[ "$(cat "$MEMORY")" = "fullscreen=1" ] || fail "$MEMORY holds \"$(cat "$MEMORY")\" after leaving in full screen"
[ ! -e "$MEMORY.new" ] || fail "the temporary $MEMORY.new was left behind"
LaunchGame
WaitForWindow
WaitForStartLine
AwaitGeometry "$FULL" +0+0 || fail "left in full screen, the next start is $(WindowGeometry), not full screen"
FocusWindow
sleep 0.5
ExpectCrispFullScreen remembered
Switch alt+Return "$WINDOWED"
CloseWindow
ExpectExit "closing the window" 0
LaunchGame
WaitForWindow
WaitForStartLine
AwaitGeometry "$WINDOWED" || fail "switched back to the window, the next start is $(WindowGeometry)"
Key Escape
ExpectExit "Escape at the splash screen" 0
echo "ok: full screen remembered in $MEMORY: left full, the next start is full; left in the window, a window"

# A file from another system, its line ended by CR LF, is read as it says.
printf 'fullscreen=1\r\n' >"$MEMORY"
LaunchGame
WaitForWindow
WaitForStartLine
AwaitGeometry "$FULL" +0+0 || fail "with \"fullscreen=1\" and CR LF in $MEMORY the game started as $(WindowGeometry), not in full screen"
Key Escape
ExpectExit "Escape at the splash screen in full screen" 0
! grep -q "desktop.conf" "$WORK/stderr.txt" || fail "a CR LF $MEMORY was complained of: $(grep desktop.conf "$WORK/stderr.txt")"
echo "ok: a $MEMORY with CR LF starts the game in full screen, without a word"

printf 'fullscreen=maybe\n' >"$MEMORY"
LaunchGame
WaitForWindow
WaitForStartLine
AwaitGeometry "$WINDOWED" || fail "with a bad $MEMORY the game started as $(WindowGeometry), not in the window"
Key Escape
ExpectExit "Escape at the splash screen" 0
said=$(grep -c "desktop.conf" "$WORK/stderr.txt")
[ "$said" -eq 1 ] || fail "a bad $MEMORY gave $said lines naming it on standard error, not one"
[ "$(cat "$MEMORY")" = "fullscreen=maybe" ] || fail "the game changed the bad $MEMORY without a switch"
echo "ok: a bad $MEMORY is ignored with one line: $(grep desktop.conf "$WORK/stderr.txt")"
if [ -n "${QUORVEL_E2E_KEEP:-}" ]; then
    mkdir -p "$QUORVEL_E2E_KEEP" && cp "$WORK"/*.png "$QUORVEL_E2E_KEEP/"
fi
echo "PASS"
