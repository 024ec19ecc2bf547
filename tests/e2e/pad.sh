#!/bin/bash
# End-to-end check of the whole game played with a gamepad alone: the real
# program in a real window under a private Xvfb server, with a virtual SDL2
# pad slipped under it (tests/pad/virtual_pad.c, preloaded) and no key ever
# sent. Three runs:
#   1. a game controller, from the splash screen to Quit: the menu moved with
#      the d-pad; Settings entered with B, a colour raised by holding the
#      d-pad right and saved with B, then a change backed out with Y; Info
#      and Credits; Play; A shows the stats; the d-pad and the left stick
#      walk and turn; X and Y run; R stores and L jumps back; B and the stick
#      click hide and show the compass; the right stick, the triggers and the
#      guide button do nothing; Select gives a new maze; the goal reached,
#      the win screen left with a button; Start back to the menu, Y quits;
#   2. a plain joystick, buttons by their own numbers, and the same joystick
#      described to SDL with SDL_GAMECONTROLLERCONFIG, which makes it a game
#      controller;
#   3. a controller plugged in after the game has started, pulled out while a
#      button is held (which lets the button go) and plugged in again.
# Steps in play are counted in the game's passes, so two ways of covering the
# same distance must give the very same picture: 9 walking steps of 4 units
# and 4 running steps of 9 both go 36 units.
#
# Usage: bash tests/e2e/pad.sh <game folder>   (for example build/game)
# Environment, for other builds of the game (an ARM build under an emulator):
#   QUORVEL_PAD_SHIM    the virtual pad library to use (default: built here
#                       from tests/pad/virtual_pad.c with ${CC:-cc} and
#                       pkg-config's flags for sdl2)
#   QUORVEL_PAD_RUNNER  words put before ./quorvel to start it; @SHIM@ in them
#                       stands for the library's path. A runner must preload
#                       the library itself, for example
#                       "qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_PRELOAD=@SHIM@";
#                       without one, LD_PRELOAD is set for ./quorvel.
#   QUORVEL_E2E_SLOW, QUORVEL_E2E_KEEP   as for every script of lib/xgame.sh
set -u

GAME_SOURCE=${1:?usage: pad.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/../lib/xgame.sh"

# SDL2's controller numbering, which the virtual pad uses.
PAD_SOUTH=0 PAD_EAST=1 PAD_WEST=2 PAD_NORTH=3 PAD_BACK=4 PAD_GUIDE=5 PAD_START=6
PAD_LEFT_CLICK=7 PAD_RIGHT_CLICK=8 PAD_LEFT_SHOULDER=9 PAD_RIGHT_SHOULDER=10
PAD_UP=11 PAD_DOWN=12 PAD_LEFT=13 PAD_RIGHT=14
FULL=32767

OnFail() {
    [ -f "$WORK/pad.log" ] && tail -n 5 "$WORK/pad.log" | sed 's/^/  pad: /' >&2
}

RequireTools Xvfb xdotool xwd convert
COMPARE=$(dirname "$CONVERT")/compare
[ -x "$COMPARE" ] || fail "ImageMagick's compare is not installed"
MakeWorkFolder quorvel-e2e-pad
StartXvfb 141 190

SHIM=${QUORVEL_PAD_SHIM:-}
if [ -z "$SHIM" ]; then
    SHIM="$WORK/virtual_pad.so"
    cflags=$(pkg-config --cflags sdl2) || fail "no SDL2 headers (libsdl2-dev; see scripts/install-deps)"
    # shellcheck disable=SC2086
    "${CC:-cc}" -Wall -Wextra -Werror -shared -fPIC -o "$SHIM" "$SOURCE_DIR/tests/pad/virtual_pad.c" $cflags -ldl ||
        fail "cannot build the virtual pad"
fi
SHIM=$(cd "$(dirname "$SHIM")" && pwd)/$(basename "$SHIM")
[ -f "$SHIM" ] || fail "no virtual pad library at $SHIM"

# Every maze the game may draw is the one open room, 8 x 4 cells inside its
# walls, entered at column 4, row 3 facing along +x (x 224, y 160), its goal
# straight ahead at column 9, 73 steps of 4 away.
CopyGame "$GAME_SOURCE"
OneLevel $'10\n6\n0\n4\n3\n9\n3\nXXXXXXXXXX\nX00000000X\nX00000000X\nX00000000X\nX00000000X\nXXXXXXXXXX\n'
SETTINGS="$WORK/game/Quorvel/settings.set"

# Starts the game with the virtual pad; any NAME=value arguments go into its
# environment.
LaunchPadGame() {
    rm -f "$SETTINGS" "$WORK/pad.log"
    : >"$WORK/pad.cmds"
    PAD_SENT=0
    local preload=(LD_PRELOAD="$SHIM")
    if [ -n "${QUORVEL_PAD_RUNNER:-}" ]; then
        read -r -a GAME_RUNNER <<<"${QUORVEL_PAD_RUNNER//@SHIM@/$SHIM}"
        preload=()
    fi
    LaunchGame "${preload[@]}" QUORVEL_PAD_COMMANDS="$WORK/pad.cmds" QUORVEL_PAD_LOG="$WORK/pad.log" "$@"
    WaitForWindow
    # SDL hands pad events only to a program whose window has the focus.
    FocusWindow
}

# Waits up to 5 s (times SLOW) until standard error holds the whole line $1
# $2 times.
AwaitErrorLines() {
    for _ in $(seq 1 $((50 * SLOW))); do
        [ "$(grep -cxF "$1" "$WORK/stderr.txt")" -ge "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# Hands one command to the virtual pad and waits until it has been carried out.
Pad() {
    echo "$*" >>"$WORK/pad.cmds"
    PAD_SENT=$((PAD_SENT + 1))
    for _ in $(seq 1 $((100 * SLOW))); do
        grep -qxF "done $PAD_SENT" "$WORK/pad.log" 2>/dev/null && return 0
        grep -q '^error' "$WORK/pad.log" 2>/dev/null && fail "the virtual pad failed at \"$*\""
        GameRunning || fail "the game ended during \"$*\""
        sleep 0.05
    done
    fail "the virtual pad did not carry out \"$*\" within $((5 * SLOW)) s"
}

# Hands the pad a command that ends the game, without waiting for it to be
# carried out to the end.
PadLast() {
    echo "$*" >>"$WORK/pad.cmds"
    PAD_SENT=$((PAD_SENT + 1))
}

WhiteCount() {
    CountColour "$1" "rgb(255,255,255)" "$2"
}

# The main menu with item $1 (1 Play .. 5 Quit) selected: that item is drawn
# in a changing colour, never pure white, the others in white.
IsMainMenu() {
    local want=$1 png=$2 item count
    IsSettings "$png" && return 1
    for item in 1 2 3 4 5; do
        count=$(WhiteCount "$png" "110x10+100+$((16 + 20 * item))")
        if [ "$item" -eq "$want" ]; then [ "$count" -eq 0 ] || return 1
        else [ "$count" -gt 20 ] || return 1; fi
    done
}

# The Settings screen: its two swatches, wall 2 at its default colour.
IsSettings() {
    [ "$(PixelAt "$1" 312 107)" = "185,0,3" ] && [ "$(PixelAt "$1" 312 57 | cut -d, -f2-)" = "0,2" ]
}

# The Settings screen with wall 1's red at $1.
IsSettingsWithRed() {
    IsSettings "$2" && [ "$(PixelAt "$2" 312 57)" = "$1,0,2" ]
}

# Info or Credits: white text on black, nothing in colour.
IsTextScreen() {
    [ "$(WhiteCount "$1" 320x220+0+20)" -gt 300 ] &&
        [ "$("$CONVERT" "$1" -colorspace HSL -channel G -separate -format "%[fx:round(255*maxima)]" info:)" -eq 0 ]
}

STATS=190x30+30+210    # the read-out of position and angle (the angle at x 128)
COMPASS=30x30+0+210

StatsShown() {
    IsView "$1" && [ "$(WhiteCount "$1" "$STATS")" -gt 20 ]
}

StatsHidden() {
    IsView "$1" && [ "$(WhiteCount "$1" "$STATS")" -eq 0 ]
}

# Number of pixels that differ between two pictures, within rectangle $3 if given.
Differing() {
    if [ -n "${3:-}" ]; then
        "$CONVERT" "$1" -crop "$3" +repage "$WORK/a.png"
        "$CONVERT" "$2" -crop "$3" +repage "$WORK/b.png"
        "$COMPARE" -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1
    else
        "$COMPARE" -metric AE "$1" "$2" null: 2>&1
    fi
}

# Captures the play screen into $WORK/$1.png once it has stopped changing.
Settled() {
    local last="$WORK/settle.png"
    Shot "$last" || fail "cannot capture the window"
    for _ in $(seq 1 $((30 * SLOW))); do
        sleep 0.1
        Shot "$WORK/now.png" || continue
        if [ "$(Differing "$last" "$WORK/now.png")" = 0 ]; then
            cp "$WORK/now.png" "$WORK/$1.png"
            return 0
        fi
        cp "$WORK/now.png" "$last"
    done
    fail "the screen kept changing ($1)"
}

# Fails unless the play screen settles on the very picture $WORK/$1.png; $2
# says what should have led there.
ExpectSame() {
    local png=$1 what=$2
    for _ in $(seq 1 $((30 * SLOW))); do
        Shot "$WORK/now.png" && [ "$(Differing "$WORK/$png.png" "$WORK/now.png")" = 0 ] && {
            echo "ok: $what"
            return 0
        }
        sleep 0.1
    done
    fail "$what: the screen is not the one expected ($(Differing "$WORK/$png.png" "$WORK/now.png") pixels differ)"
}

ExpectStatsChanged() {
    local count
    count=$(Differing "$WORK/$1.png" "$WORK/$2.png" "$STATS")
    [ "$count" -gt 0 ] || fail "$3: the stats read-out did not change"
    echo "ok: $3"
}

# The name the game is told for the virtual pad: "Virtual test pad" or
# "Virtual test joystick", or SDL's own name on SDL2 older than 2.0.24.
AttachedName() {
    local name=""
    for _ in $(seq 1 $((50 * SLOW))); do
        name=$(awk '$1 == "attached" { sub(/^attached [^ ]+ [^ ]+ [^ ]+ /, ""); print; exit }' "$WORK/pad.log" 2>/dev/null)
        [ -n "$name" ] && break
        sleep 0.1
    done
    [ -n "$name" ] || fail "the virtual pad did not report its name"
    echo "$name"
}

ExpectPadLine() {
    AwaitLine "$1" stderr || fail "the game did not print \"$1\" on standard error"
    echo "ok: the game names its pad: $1"
}

ExpectNoKeys() {
    grep -q '^key' "$WORK/pad.log" && fail "a keyboard event reached the game"
    return 0
}

# 1. A game controller plays the whole game.
LaunchPadGame
ExpectPadLine "Gamepad: $(AttachedName) (game controller)"
WaitForStartLine
Pad tap $PAD_SOUTH
ExpectScreen "the main menu after a button at the splash screen" IsMainMenu 1
Keep menu
echo "ok: a button left the splash screen"

Pad tap $PAD_DOWN
ExpectScreen "Settings selected on the main menu" IsMainMenu 2
Pad tap $PAD_EAST
ExpectScreen "the Settings screen" IsSettingsWithRed 108
Pad passes $PAD_RIGHT 20
ExpectScreen "wall 1's red raised by 20" IsSettingsWithRed 128
Keep settings
Pad tap $PAD_EAST
ExpectScreen "the main menu after saving" IsMainMenu 1
[ "$(cat "$SETTINGS")" = "$(printf '128\n0\n2\n185\n0\n3')" ] || fail "B did not save the raised colour: $(tr '\n' ' ' <"$SETTINGS")"
echo "ok: d-pad down to Settings, right held raised a colour, B saved it"
cp "$SETTINGS" "$WORK/saved.set"

Pad tap $PAD_DOWN
Pad tap $PAD_EAST
ExpectScreen "the Settings screen again" IsSettingsWithRed 128
Pad passes $PAD_RIGHT 5
Pad passes $PAD_LEFT 2
ExpectScreen "wall 1's red raised by 5 and lowered by 2" IsSettingsWithRed 131
Pad tap $PAD_NORTH
ExpectScreen "the main menu after Y" IsMainMenu 1
cmp -s "$SETTINGS" "$WORK/saved.set" || fail "Y wrote the settings file"
echo "ok: Y backed out of Settings without saving"

Pad tap $PAD_DOWN
Pad tap $PAD_DOWN
ExpectScreen "Info selected" IsMainMenu 3
Pad tap $PAD_EAST
ExpectScreen "the Info screen" IsTextScreen
cp "$WORK/now.png" "$WORK/info.png"
Pad tap $PAD_NORTH
ExpectScreen "the main menu after Y on Info" IsMainMenu 1
Pad tap $PAD_UP
Pad tap $PAD_UP
ExpectScreen "Credits selected, the menu wrapping round upwards" IsMainMenu 4
Pad tap $PAD_EAST
ExpectScreen "the Credits screen" IsTextScreen
[ "$(Differing "$WORK/info.png" "$WORK/now.png")" -gt 0 ] || fail "Credits look the same as Info"
Pad tap $PAD_NORTH
ExpectScreen "the main menu after Y on Credits" IsMainMenu 1
echo "ok: Info and Credits shown, Y back from each"

Pad tap $PAD_EAST
ExpectScreen "a frame of play after Play" StatsHidden
Pad tap $PAD_WEST
ExpectScreen "the stats after A" StatsShown
Keep play
echo "ok: Play chosen, A shows the stats"

Pad tap $PAD_RIGHT_SHOULDER
Settled start
Pad passes $PAD_UP 9
Settled walked
ExpectStatsChanged start walked "the d-pad walks forward"
Pad tap $PAD_LEFT_SHOULDER
ExpectSame start "L jumps back to where R stored"

Pad hold $PAD_SOUTH
Pad passes $PAD_UP 4
Pad release $PAD_SOUTH
ExpectSame walked "X runs: 4 steps go as far as 9 walking"
Pad tap $PAD_LEFT_SHOULDER
Pad hold $PAD_NORTH
Pad passes $PAD_UP 4
Pad release $PAD_NORTH
ExpectSame walked "Y runs: 4 steps go as far as 9 walking"
Pad tap $PAD_LEFT_SHOULDER

Pad stick 0 -$FULL 9
ExpectSame walked "the left stick pushed up walks forward"
Pad tap $PAD_LEFT_SHOULDER
Pad stick 0 -7000 9
ExpectSame start "the left stick barely pushed does nothing"
Pad stick 0 -9000 9
ExpectSame walked "the left stick a quarter out walks"
Pad tap $PAD_LEFT_SHOULDER
Pad stick -$FULL -$FULL 9
ExpectSame walked "the left stick up-left walks forward without turning"
Pad tap $PAD_LEFT_SHOULDER
Pad stick -$FULL 0 9 $PAD_UP
ExpectSame walked "the d-pad wins over the stick"
Pad tap $PAD_LEFT_SHOULDER

Pad passes $PAD_DOWN 9
Settled back
ExpectStatsChanged start back "the d-pad walks backward"
Pad passes $PAD_UP 9
ExpectSame start "forward again, back where it started"
Pad passes $PAD_LEFT 5
Settled turned
ExpectStatsChanged start turned "the d-pad turns left"
Pad passes $PAD_RIGHT 5
ExpectSame start "the d-pad turns right"
Pad stick -$FULL 0 5
ExpectSame turned "the left stick turns left"
Pad stick $FULL 0 5
ExpectSame start "the left stick turns right"

Pad axis 2 $FULL
Pad axis 3 $FULL
Pad axis 4 $FULL
Pad axis 5 $FULL
Pad tap $PAD_GUIDE
Pad tap $PAD_RIGHT_CLICK
Pad wait 300
ExpectSame start "the right stick, the triggers, guide and the right stick click do nothing"
Pad axis 2 0
Pad axis 3 0
Pad axis 4 -32768
Pad axis 5 -32768

Pad tap $PAD_EAST
Settled nocompass
[ "$(Differing "$WORK/start.png" "$WORK/nocompass.png" "$COMPASS")" -gt 0 ] || fail "B did not hide the compass"
Pad tap $PAD_LEFT_CLICK
ExpectSame start "B hides the compass, the stick click shows it again"

Pad passes $PAD_UP 9
ExpectSame walked "walked again"
Pad tap $PAD_BACK
ExpectSame start "Select starts a new maze"
Pad hold $PAD_UP
ExpectScreen "the win screen after walking to the goal" IsWinScreen
Pad release $PAD_UP
Keep win
Pad tap $PAD_SOUTH
ExpectSame start "the goal reached, the win screen shown, a button starts the next maze"
Pad tap $PAD_WEST
ExpectScreen "play without the stats after A again" StatsHidden

Pad tap $PAD_START
ExpectScreen "the main menu after Start" IsMainMenu 1
echo "ok: Start leaves play for the menu"
PadLast tap $PAD_NORTH
ExpectExit "Y on the main menu" 0
ExpectNoKeys
grep -qE '^(out|whops)$' "$WORK/stdout.txt" && fail "a step was refused in the open room"
echo "ok: the whole game played with the controller alone"

# 2. A plain joystick: its buttons count by their own numbers (the stick's
# directions 0..7, 8 Start, 12 A, 13 B, 15 Y).
LaunchPadGame QUORVEL_PAD_KIND=joystick
ExpectPadLine "Gamepad: $(AttachedName) (plain joystick, buttons by their numbers)"
Pad tap 13
ExpectScreen "the main menu after joystick button 13" IsMainMenu 1
Pad tap 4
ExpectScreen "Settings selected with joystick button 4" IsMainMenu 2
Pad tap 0
ExpectScreen "Play selected with joystick button 0" IsMainMenu 1
Pad tap 13
ExpectScreen "a frame of play after joystick button 13" StatsHidden
Pad tap 12
ExpectScreen "the stats after joystick button 12" StatsShown
Settled jstart
Pad passes 0 9
Settled jwalked
ExpectStatsChanged jstart jwalked "joystick button 0 walks"
Pad tap 8
ExpectScreen "the main menu after joystick button 8" IsMainMenu 1
PadLast tap 15
ExpectExit "joystick button 15 on the main menu" 0
ExpectNoKeys

# The same joystick described to SDL as a game controller: B east as
# button 1, the d-pad as buttons 11..14, Y north as button 3.
guid=$(awk '$1 == "attached" {print $4; exit}' "$WORK/pad.log")
[ -n "$guid" ] || fail "the virtual pad did not report its GUID"
# Mappings name a pad by its GUID without the checksum of its name (bytes 2
# and 3), as SDL's mapping tools write it.
guid=${guid:0:4}0000${guid:8}
LaunchPadGame QUORVEL_PAD_KIND=joystick \
    SDL_GAMECONTROLLERCONFIG="$guid,Described joystick,a:b0,b:b1,x:b2,y:b3,back:b4,start:b6,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
ExpectPadLine "Gamepad: Described joystick (game controller)"
Pad tap $PAD_EAST
ExpectScreen "the main menu after B of the described joystick" IsMainMenu 1
Pad tap $PAD_DOWN
ExpectScreen "Settings selected with the described joystick's d-pad" IsMainMenu 2
Pad tap $PAD_UP
PadLast tap $PAD_NORTH
ExpectExit "Y of the described joystick on the main menu" 0

# 3. A controller plugged in once the game runs, then pulled out and plugged
# in again.
LaunchPadGame QUORVEL_PAD_ATTACH=later
ExpectPadLine "Gamepad: none"
WaitForStartLine
Pad attach
name=$(AttachedName)
ExpectPadLine "Gamepad: $name (game controller)"
Pad tap $PAD_EAST
ExpectScreen "the main menu after a button of the pad plugged in late" IsMainMenu 1
Pad tap $PAD_DOWN
Pad tap $PAD_EAST
ExpectScreen "the Settings screen with the pad plugged in late" IsSettingsWithRed 108
Pad hold $PAD_RIGHT
Pad wait 200
Pad detach
AwaitErrorLines "Gamepad: none" 2 || fail "pulling the pad out was not reported"
Shot "$WORK/now.png" || fail "cannot capture the window"
red=$(PixelAt "$WORK/now.png" 312 57 | cut -d, -f1)
[ "$red" -gt 108 ] || fail "holding the d-pad right did not raise the colour"
sleep 0.5
ExpectScreen "the colour staying put once the pad holding right was pulled out" IsSettingsWithRed "$red"
echo "ok: pulling the pad out lets go of the button it held"
Pad attach
AwaitErrorLines "Gamepad: $name (game controller)" 2 || fail "plugging the pad in again was not reported"
Pad tap $PAD_NORTH
ExpectScreen "the main menu with the pad plugged in again" IsMainMenu 1
PadLast tap $PAD_NORTH
ExpectExit "Y of the pad plugged in after the start" 0
ExpectNoKeys
echo "ok: a pad plugged in after the start works, and again after being pulled out"
echo "PASS"
