# Shared plumbing for the scripts that drive the real game in a window under a
# private Xvfb server (the end-to-end tests, the soak test, the screenshots and
# the benchmark's window part). Source it after `set -u`:
#
#   source "$(dirname "$0")/../lib/xgame.sh"
#   FAIL_PREFIX="FAIL: "          # what every failure message starts with
#   RequireTools Xvfb xdotool xwd convert
#   MakeWorkFolder quorvel-e2e    # $WORK, removed again at exit
#   StartXvfb 90 140              # exports DISPLAY
#   CopyGame "$GAME_SOURCE"       # $WORK/game
#   LaunchGame; WaitForWindow     # $GAME_PID, $WINDOW
#   ...
#   ExpectExit "Escape at the menu" 0
#
# It sits in tests/lib/, beside the folders of its users, so that no test glob runs it.
#
# State the scripts read: WORK, DISPLAY, XVFB_PID, WM_PID, GAME_PID, GAME_STATUS,
# WINDOW, WINDOW_NAME, CONVERT, SLOW. The game's output goes to $WORK/stdout.txt
# and $WORK/stderr.txt. A script may define OnFail (run by fail before it
# exits) and OnCleanup (run first at exit, while the display is still up), and
# may set GAME_RUNNER (an array of words put before the program, an emulator
# say) before it launches a game.
#
# Environment:
#   QUORVEL_E2E_SLOW     whole factor for every time limit (default 1), for a
#                        slow machine or a game under an emulator
#   QUORVEL_E2E_KEEP     folder to keep the pictures in (Keep, and the last
#                        screen looked at when a script fails)
#   QUORVEL_E2E_HELPERS  folder holding the helper programs the build made
#                        (release_keys, close_window); without it they are
#                        compiled into the work folder on first use
#
# Processes are only ever ended by the ids started here: other people's games
# and X servers may run on the same machine.

XGAME_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WINDOW_NAME="Quorvel! 3D"
FAIL_PREFIX="FAIL: "
WORK=""
XVFB_PID=""
WM_PID=""
GAME_PID=""
GAME_STATUS=""
GAME_LAUNCHED=""
WINDOW=""
CONVERT=""
SLOW=${QUORVEL_E2E_SLOW:-1}
GAME_RUNNER=()

# Prints FAIL_PREFIX and the message on standard error, with the last lines
# the game printed, and ends the script with status 1.
fail() {
    echo "$FAIL_PREFIX$*" >&2
    if [ -n "$GAME_LAUNCHED" ]; then
        tail -n 20 "$WORK/stdout.txt" 2>/dev/null | sed 's/^/  game: /' >&2
        tail -n 20 "$WORK/stderr.txt" 2>/dev/null | sed 's/^/  game stderr: /' >&2
    fi
    if [ -n "${QUORVEL_E2E_KEEP:-}" ] && [ -n "$WORK" ] && [ -f "$WORK/now.png" ]; then
        mkdir -p "$QUORVEL_E2E_KEEP" && cp "$WORK/now.png" "$QUORVEL_E2E_KEEP/failed.png"
    fi
    if declare -F OnFail >/dev/null; then OnFail; fi
    exit 1
}

# Keeps the screen last looked at ($WORK/now.png) as $QUORVEL_E2E_KEEP/$1.png,
# when that folder is asked for.
Keep() {
    [ -n "${QUORVEL_E2E_KEEP:-}" ] && mkdir -p "$QUORVEL_E2E_KEEP" && cp "$WORK/now.png" "$QUORVEL_E2E_KEEP/$1.png"
    return 0
}

# Fails unless every named tool is on PATH. "convert" stands for ImageMagick
# and sets CONVERT, preferring the system copy to anything earlier on PATH.
RequireTools() {
    local tool
    for tool in "$@"; do
        if [ "$tool" = convert ]; then
            CONVERT=/usr/bin/convert
            [ -x "$CONVERT" ] || CONVERT=$(command -v convert) || fail "ImageMagick (convert) is not installed"
        else
            command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (see scripts/install-deps)"
        fi
    done
}

# Makes the work folder /tmp/<name>-XXXXXX as $WORK and sets the traps that
# end the game and the X server and remove the folder however the script ends.
# The games started here keep their desktop choices (full screen) in
# $WORK/config, never in the developer's own.
MakeWorkFolder() {
    WORK=$(mktemp -d "/tmp/${1:?MakeWorkFolder needs a name}-XXXXXX") || fail "cannot make a temporary folder"
    export XDG_CONFIG_HOME="$WORK/config"
    trap CleanUp EXIT
    trap 'exit 1' INT TERM HUP
}

CleanUp() {
    if declare -F OnCleanup >/dev/null; then OnCleanup; fi
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null
    [ -n "$WORK" ] && rm -rf "$WORK"
}

# Starts Xvfb on the first free display number in <first>..<last> (no socket
# and no lock file for it) and waits up to 10 s for it to answer; exports
# DISPLAY. Two runs may pick the same number at once: the one that loses sees
# its server end (or the lock file name the other server) and tries the next
# number, up to XVFB_TRIES times.
XVFB_TRIES=5
StartXvfb() {
    local first=${1:?StartXvfb needs a first display number} last=${2:?StartXvfb needs a last display number}
    local n=$first tries=0
    unset WAYLAND_DISPLAY XAUTHORITY
    while :; do
        while [ "$n" -le "$last" ] && { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; }; do
            n=$((n + 1))
        done
        [ "$n" -le "$last" ] || fail "no free X display number in $first..$last"
        export DISPLAY=":$n"
        # -noreset: by default the server resets when its last client leaves
        # (the readiness probe below, or a game that just quit), and drops any
        # client that connects meanwhile: the next game would find no display.
        Xvfb "$DISPLAY" -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        tries=$((tries + 1))
        for _ in $(seq 1 100); do
            kill -0 "$XVFB_PID" 2>/dev/null || break
            # The server that answers must be ours, not one that won the race.
            if xdotool getdisplaygeometry >/dev/null 2>&1 && [ "$(LockOwner "$n")" = "$XVFB_PID" ]; then
                return 0
            fi
            sleep 0.1
        done
        if kill -0 "$XVFB_PID" 2>/dev/null; then
            fail "Xvfb did not answer on $DISPLAY within 10 s"
        fi
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=""
        if [ "$tries" -ge "$XVFB_TRIES" ]; then
            cat "$WORK/xvfb.log" >&2
            fail "Xvfb did not start on $DISPLAY"
        fi
        echo "note: Xvfb did not start on $DISPLAY; trying the next display number" >&2
        n=$((n + 1))
    done
}

# Starts openbox on $DISPLAY (switching to full screen needs a window manager)
# and waits up to 10 s for it to take the screen; sets WM_PID.
StartWindowManager() {
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.1
    done
    cat "$WORK/openbox.log" >&2
    fail "openbox did not take the screen on $DISPLAY"
}

# "<width>x<height>+<x>+<y>" of the game's window, its position on the screen.
WindowGeometry() {
    xwininfo -id "$WINDOW" 2>/dev/null | awk '
        /Absolute upper-left X:/ {x = $NF} /Absolute upper-left Y:/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
        END {printf "%sx%s+%s+%s\n", w, h, x, y}'
}

# Waits up to 5 s for the game's window to be $1 pixels ("<w>x<h>"), and at
# the position $2 ("+<x>+<y>") if given; status 1 if it did not get there.
AwaitGeometry() {
    local geometry
    for _ in $(seq 1 50); do
        geometry=$(WindowGeometry)
        if [ -n "${2:-}" ]; then
            [ "$geometry" = "$1$2" ] && return 0
        else
            case $geometry in "$1"+*) return 0 ;; esac
        fi
        sleep 0.1
    done
    return 1
}

# The process id in the lock file of display number $1 (empty if none).
LockOwner() {
    local owner=""
    [ -r "/tmp/.X$1-lock" ] && read -r owner <"/tmp/.X$1-lock"
    echo "$owner"
}

# Copies the game folder $1 to $WORK/game, replacing any earlier copy, so that
# the settings and screenshots a run writes never land in the build.
CopyGame() {
    local source=${1:?CopyGame needs the game folder}
    rm -rf "$WORK/game"
    cp -r "$source" "$WORK/game" || fail "cannot copy the game folder $source"
}

# A 9 x 3 corridor from column 2 to the goal in column 8, facing it: 96 ->
# 449 world units, 89 steps of 4.
CORRIDOR_LEVEL=$'9\n3\n0\n2\n2\n8\n2\nXXXXXXXXX\nX0000000X\nXXXXXXXXX\n'

# Makes $WORK/game/Quorvel hold one level alone, lvl0.qlv with the text $1:
# whatever number the game draws, it plays that one file.
OneLevel() {
    rm -f "$WORK"/game/Quorvel/lvl*.qlv
    printf '%s' "$1" >"$WORK/game/Quorvel/lvl0.qlv" || fail "cannot write the level"
}

# Starts program $2 (after GAME_RUNNER) in folder $1 in the background, with
# any further arguments for env before it (NAME=value, -u NAME); sets
# GAME_PID. Its output replaces that of the last run, or with --append as the
# first argument is added to it.
LaunchIn() {
    if [ "${1:-}" = --append ]; then
        shift
    else
        : >"$WORK/stdout.txt"
        : >"$WORK/stderr.txt"
    fi
    local folder=${1:?LaunchIn needs a folder} program=${2:?LaunchIn needs a program}
    shift 2
    ReleaseKeys
    (cd "$folder" && exec env "$@" "${GAME_RUNNER[@]}" "$program" >>"$WORK/stdout.txt" 2>>"$WORK/stderr.txt") &
    GAME_PID=$!
    GAME_STATUS=""
    GAME_LAUNCHED=1
    WINDOW=""
}

# Starts ./quorvel in $WORK/game, as LaunchIn does.
LaunchGame() {
    if [ "${1:-}" = --append ]; then
        shift
        LaunchIn --append "$WORK/game" ./quorvel "$@"
    else
        LaunchIn "$WORK/game" ./quorvel "$@"
    fi
}

GameRunning() {
    [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null
}

# Waits up to 10 s (times SLOW) for the game's window; sets WINDOW to its id.
WaitForWindow() {
    for _ in $(seq 1 $((100 * SLOW))); do
        WINDOW=$(xdotool search --name "$WINDOW_NAME" 2>/dev/null | head -n 1)
        [ -n "$WINDOW" ] && return 0
        if ! GameRunning; then
            WaitForGameEnd 0
            fail "no window named \"$WINDOW_NAME\": the game ended with status $GAME_STATUS"
        fi
        sleep 0.1
    done
    fail "no window named \"$WINDOW_NAME\" within $((10 * SLOW)) s"
}

# Sets WINDOW again, to the game's window that is shown now: SDL may replace
# the first window it made (for OpenGL) once the video mode is set.
FindShownWindow() {
    local shown
    for _ in $(seq 1 50); do
        shown=$(xdotool search --onlyvisible --name "$WINDOW_NAME" 2>/dev/null | head -n 1)
        [ -n "$shown" ] && WINDOW=$shown && return 0
        sleep 0.1
    done
    fail "no window named \"$WINDOW_NAME\" is shown"
}

# Waits up to 5 s (times SLOW) for the game to print the whole line $1 on
# standard output (on standard error with a second argument "stderr"); status
# 1 if it did not.
AwaitLine() {
    for _ in $(seq 1 $((50 * SLOW))); do
        grep -qxF "$1" "$WORK/${2:-stdout}.txt" && return 0
        sleep 0.1
    done
    return 1
}

# Waits for the game's start-up line, after which the splash screen is drawn.
# Not for output added to with --append: it finds earlier runs' lines.
WaitForStartLine() {
    AwaitLine "If you can read this then your Serial Cable is working!" || fail "no start-up line within 5 s"
}

# Brings the window to the keyboard, for keys sent without --window.
FocusWindow() {
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
}

# Presses and releases a key in the focused window, then lets the game take
# a few passes.
Key() {
    xdotool key "$1"
    sleep 0.25
}

# Waits up to $1 whole seconds for the game to end. Status 0 once it has
# ended (its exit status in GAME_STATUS), 1 while it still runs.
WaitForGameEnd() {
    local tenths=$((${1:?WaitForGameEnd needs seconds} * 10))
    for _ in $(seq 1 "$tenths"); do
        GameRunning || break
        sleep 0.1
    done
    GameRunning && return 1
    wait "$GAME_PID"
    GAME_STATUS=$?
    GAME_PID=""
    return 0
}

# Fails unless the game ends within 10 s (times SLOW) with status $2; $1 says
# what ended it.
ExpectExit() {
    local what=$1 expected=$2
    WaitForGameEnd $((10 * SLOW)) || fail "$what: the game was still running $((10 * SLOW)) s later"
    [ "$GAME_STATUS" -eq "$expected" ] || fail "$what: exit status $GAME_STATUS, expected $expected"
    echo "ok: $what: exit status $GAME_STATUS"
}

# Lets go of any key left held down by a game that quit at a key press, so
# that the next game on this server starts with no key down.
ReleaseKeys() {
    "$(Helper release_keys -lXtst -lX11)" || fail "cannot reach $DISPLAY to let go of the keys"
}

# Sends the window manager's close request (WM_DELETE_WINDOW) to the window.
CloseWindow() {
    "$(Helper close_window -lX11)" "$WINDOW" || fail "cannot send the close request"
}

# The path of helper program $1 (lib/$1.cpp): the build's, or else compiled
# once into the work folder with the libraries named after it.
Helper() {
    local name=$1
    shift
    if [ -n "${QUORVEL_E2E_HELPERS:-}" ] && [ -x "$QUORVEL_E2E_HELPERS/$name" ]; then
        echo "$QUORVEL_E2E_HELPERS/$name"
        return 0
    fi
    if [ ! -x "$WORK/$name" ]; then
        c++ -o "$WORK/$name" "$XGAME_LIB/$name.cpp" "$@" >&2 ||
            fail "cannot build the helper $name (libx11-dev and libxtst-dev missing?)"
    fi
    echo "$WORK/$name"
}

# CPU ticks (user + system, all threads) the game has used so far: fields 14
# and 15 of /proc/PID/stat, counted after the command name, which sits in
# parentheses and may hold spaces.
CpuTicks() {
    sed 's/.*) //' "/proc/$GAME_PID/stat" | awk '{print $12 + $13}'
}

# Percent of one core the game uses over the next $1 whole seconds.
CpuPercent() {
    local before after
    before=$(CpuTicks)
    sleep "$1"
    after=$(CpuTicks)
    echo $(((after - before) * 100 / ($1 * $(getconf CLK_TCK))))
}

# Captures the window into the PNG $1, passing any further arguments to
# convert (a -sample to the screen size, say); fails if it cannot.
Capture() {
    local png=$1
    shift
    xwd -id "$WINDOW" -silent >"$WORK/capture.xwd" || fail "cannot capture the window"
    "$CONVERT" "xwd:$WORK/capture.xwd" "$@" "png:$png" || fail "cannot convert the capture to $png"
}

# Capture without failing or messages, for polling: status 1 if the window
# could not be captured.
TryCapture() {
    local png=$1
    shift
    xwd -id "$WINDOW" -silent >"$WORK/capture.xwd" 2>/dev/null &&
        "$CONVERT" "xwd:$WORK/capture.xwd" "$@" "png:$png" 2>/dev/null
}

# "<width>x<height>" of a picture.
ImageSize() {
    "$CONVERT" "$1" -format "%wx%h" info:
}

# "r,g,b" (0..255 each) of pixel ($2, $3) of a picture.
PixelAt() {
    local p="p{$2,$3}"
    "$CONVERT" "$1" -format "%[fx:round(255*$p.r)],%[fx:round(255*$p.g)],%[fx:round(255*$p.b)]" info:
}

# Number of near-white pixels (grey above 80%) in a rectangle
# (<w>x<h>+<x>+<y>) of a picture.
WhitePixels() {
    "$CONVERT" "$1" -crop "$2" +repage -colorspace Gray -threshold 80% -format "%[fx:round(mean*w*h)]" info:
}

# Screens of the game, for the scripts that wait for one.

# Saves the window as a 320x240 PNG (the window is the screen scaled up).
Shot() {
    TryCapture "$1" -sample 320x240\!
}

# Polls for up to $2 tenths of a second (times SLOW) until the screen
# ($WORK/now.png) passes test $1; status 1 if it did not.
WaitForScreen() {
    local test=$1 tenths=$2
    for _ in $(seq 1 $((tenths * SLOW))); do
        Shot "$WORK/now.png" && "$test" "$WORK/now.png" && return 0
        GameRunning || fail "the game ended early"
        sleep 0.1
    done
    return 1
}

# Polls for up to 5 s (times SLOW) until the screen passes the test "$2...",
# which gets the picture as its last argument; fails saying that $1 did not
# show.
ExpectScreen() {
    local what=$1
    shift
    for _ in $(seq 1 $((50 * SLOW))); do
        Shot "$WORK/now.png" && "$@" "$WORK/now.png" && return 0
        GameRunning || fail "the game ended while waiting for $what"
        sleep 0.1
    done
    fail "$what did not show within $((5 * SLOW)) s"
}

# Number of pixels of one exact colour in a rectangle.
CountColour() {
    "$CONVERT" "$1" -crop "$3" +repage -fill white -opaque "$2" -fill black +opaque white \
        -colorspace Gray -format "%[fx:round(mean*w*h)]" info:
}

# The view of play: sky along the top line.
IsView() {
    [ "$(CountColour "$1" "rgb(1,73,255)" 320x1+0+0)" -gt 20 ]
}

# A frame of play (the HUD shows no stats): the view, and no pure white
# anywhere, which only text can draw.
IsPlay() {
    IsView "$1" && [ "$(CountColour "$1" "rgb(255,255,255)" 320x240+0+0)" -eq 0 ]
}

# Largest component value in a rectangle (<w>x<h>+<x>+<y>) of a picture, 0..255.
Brightest() {
    "$CONVERT" "$1" -crop "$2" +repage -format "%[fx:round(255*maxima)]" info:
}

# Number of pixels in a rectangle that are not black.
NotBlack() {
    "$CONVERT" "$1" -crop "$2" +repage -colorspace Gray -threshold 0 -format "%[fx:round(mean*w*h)]" info:
}

# The win screen: "You WIN!" at (130, 70) and black all round it.
IsWinScreen() {
    [ "$(NotBlack "$1" 190x50+130+70)" -gt 300 ] &&
        [ "$(Brightest "$1" 320x68+0+0)" -eq 0 ] &&
        [ "$(Brightest "$1" 128x240+0+0)" -eq 0 ] &&
        [ "$(Brightest "$1" 320x100+0+140)" -eq 0 ]
}

# Near-white pixels where the splash screen's prompt "Press B to continue"
# is drawn, at (75, 200), in a picture of the screen scaled $2 times (1 if
# not given): more than 150 (times the scale squared) while it is shown,
# fewer than 20 (likewise) once the splash screen is left.
PromptPixels() {
    local scale=${2:-1}
    WhitePixels "$1" "$((200 * scale))x$((30 * scale))+$((70 * scale))+$((195 * scale))"
}

ShowsPrompt() {
    [ "$(PromptPixels "$1")" -gt 150 ]
}

ShowsNoPrompt() {
    [ "$(PromptPixels "$1")" -lt 20 ]
}

# The main menu: its white items ("Settings" to "Quit") below the Play line.
IsMenu() {
    [ "$(CountColour "$1" "rgb(255,255,255)" 120x80+100+50)" -gt 200 ]
}

# Waits for the start-up line, then presses a key at the splash screen until
# the menu is shown. F1 is a key no screen after the splash uses, so sending
# it again, in case the window was not yet taking keys, cannot act on the menu.
LeaveSplashForMenu() {
    local shown=""
    WaitForStartLine
    sleep 0.5
    for _ in 1 2 3; do
        xdotool key --window "$WINDOW" F1
        WaitForScreen IsMenu 30 && { shown=1; break; }
    done
    [ -n "$shown" ] || fail "the menu did not appear after a key at the splash screen"
}
