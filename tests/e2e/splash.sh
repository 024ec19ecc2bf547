#!/bin/bash
# End-to-end check of the real program at its splash screen, in a real window
# under a private Xvfb server:
#   - the window appears and shows the "Press B to continue" prompt;
#   - waiting at the splash screen keeps the CPU mostly idle;
#   - Escape ends the game with status 0;
#   - a button key ("b") goes on past the splash screen to the menu, where Escape ends it with status 0;
#   - closing the window ends the game with status 0.
# Usage: bash tests/e2e/splash.sh <game folder>   (for example build/game)
set -u

GAME_SOURCE=${1:?usage: splash.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
WINDOW_NAME="Quorvel! 3D"
MAX_IDLE_CPU_PERCENT=30

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in Xvfb xdotool xwd c++; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (see scripts/install-deps)"
done
# ImageMagick's convert; a system copy is preferred to anything earlier on PATH.
CONVERT=/usr/bin/convert
[ -x "$CONVERT" ] || CONVERT=$(command -v convert) || fail "ImageMagick (convert) is not installed"

WORK=$(mktemp -d /tmp/quorvel-e2e-XXXXXX) || fail "cannot make a temporary folder"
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

# Closing a window the way a window manager's close button does: the
# WM_DELETE_WINDOW message. Without a window manager no tool at hand sends it,
# so a few lines of Xlib do.
cat >"$WORK/close-window.cpp" <<'CPP'
#include <X11/Xlib.h>
#include <cstdlib>
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 2;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::strtoul(argv[1], nullptr, 0);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return 0;
}
CPP
c++ -o "$WORK/close-window" "$WORK/close-window.cpp" -lX11 || fail "cannot build the window-closing helper (libx11-dev missing?)"

# A free display number: no socket and no lock file for it.
DISPLAY_NUMBER=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        DISPLAY_NUMBER=$n
        break
    fi
done
[ -n "$DISPLAY_NUMBER" ] || fail "no free X display number in 90..140"
export DISPLAY=":$DISPLAY_NUMBER"
unset WAYLAND_DISPLAY XAUTHORITY

Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    kill -0 "$XVFB_PID" 2>/dev/null || { cat "$WORK/xvfb.log" >&2; fail "Xvfb did not start on $DISPLAY"; }
    sleep 0.1
done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not answer on $DISPLAY within 10 s"

# Each run plays from a fresh copy of the game folder, so that the settings
# file it creates never lands in the build.
StartGame() {
    rm -rf "$WORK/game"
    cp -r "$GAME_SOURCE" "$WORK/game" || fail "cannot copy the game folder $GAME_SOURCE"
    (cd "$WORK/game" && exec ./quorvel >"$WORK/stdout.txt" 2>"$WORK/stderr.txt") &
    GAME_PID=$!
    WINDOW=""
    for _ in $(seq 1 100); do
        WINDOW=$(xdotool search --name "$WINDOW_NAME" 2>/dev/null | head -n 1)
        [ -n "$WINDOW" ] && break
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$WINDOW" ] || { cat "$WORK/stdout.txt" "$WORK/stderr.txt" >&2; fail "no window named \"$WINDOW_NAME\" within 10 s"; }
    # The splash is drawn once the start-up line is out.
    for _ in $(seq 1 50); do
        grep -q "Serial Cable is working" "$WORK/stdout.txt" && break
        sleep 0.1
    done
    sleep 0.5
}

# Waits up to 10 s for the game to end and checks its exit status.
ExpectExit() {
    local what=$1 expected=$2
    for _ in $(seq 1 100); do
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$GAME_PID" 2>/dev/null; then
        fail "$what: the game was still running 10 s later"
    fi
    wait "$GAME_PID"
    local status=$?
    GAME_PID=""
    [ "$status" -eq "$expected" ] || { cat "$WORK/stdout.txt" "$WORK/stderr.txt" >&2; fail "$what: exit status $status, expected $expected"; }
    echo "ok: $what: exit status $status"
}

# CPU ticks (user + system) the game has used so far.
CpuTicks() {
    # Fields 14 and 15 of /proc/PID/stat, counted after the command name,
    # which sits in parentheses and may hold spaces.
    sed 's/.*) //' "/proc/$GAME_PID/stat" | awk '{print $12 + $13}'
}

# Number of near-white pixels in a rectangle (w x h + x + y) of a PNG.
WhitePixels() {
    "$CONVERT" "$1" -crop "$2" +repage -colorspace Gray -threshold 80% -format "%[fx:round(mean*w*h)]" info:
}

# 1. The splash screen and its prompt.
StartGame
xwd -id "$WINDOW" -silent >"$WORK/splash.xwd" || fail "cannot capture the window"
"$CONVERT" "xwd:$WORK/splash.xwd" "png:$WORK/splash.png" || fail "cannot convert the capture to PNG"
size=$("$CONVERT" "$WORK/splash.png" -format "%wx%h" info:)
[ "$size" = "960x720" ] || fail "the window is $size, expected 960x720 (320x240 scaled 3x)"
# The prompt sits at (75, 200) on the 320x240 screen, (225, 600) in the window.
prompt=$(WhitePixels "$WORK/splash.png" 600x90+210+590)
left=$(WhitePixels "$WORK/splash.png" 210x120+0+600)
[ "$prompt" -gt 1500 ] || fail "the prompt is not drawn: $prompt white pixels where it belongs"
[ "$left" -eq 0 ] || fail "$left white pixels left of the prompt, where the floor is dark"
[ -n "${QUORVEL_E2E_KEEP:-}" ] && cp "$WORK/splash.png" "$QUORVEL_E2E_KEEP"
echo "ok: splash window 960x720, prompt drawn ($prompt white pixels)"

# 2. Waiting at the splash screen hardly uses the CPU.
ticksPerSecond=$(getconf CLK_TCK)
before=$(CpuTicks)
sleep 3
after=$(CpuTicks)
percent=$(( (after - before) * 100 / (3 * ticksPerSecond) ))
[ "$percent" -lt "$MAX_IDLE_CPU_PERCENT" ] || fail "waiting at the splash screen used $percent% of a core"
echo "ok: splash wait used $percent% of a core"

# 3. Escape leaves.
xdotool key --window "$WINDOW" Escape
ExpectExit "Escape at the splash screen" 0
[ -f "$WORK/game/Quorvel/settings.set" ] || fail "the settings file was not created"

# 4. A button goes on past the splash screen.
StartGame
xdotool key --window "$WINDOW" b
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended after B at the splash screen instead of showing the menu"
xwd -id "$WINDOW" -silent >"$WORK/menu.xwd" || fail "cannot capture the window"
"$CONVERT" "xwd:$WORK/menu.xwd" "png:$WORK/menu.png" || fail "cannot convert the capture to PNG"
prompt=$(WhitePixels "$WORK/menu.png" 600x90+210+590)
[ "$prompt" -lt 200 ] || fail "the splash prompt is still shown after B ($prompt white pixels)"
echo "ok: B at the splash screen goes on to the menu"
xdotool key --window "$WINDOW" Escape
ExpectExit "Escape at the menu" 0

# 5. The window's close button ends the game.
StartGame
"$WORK/close-window" "$WINDOW" || fail "cannot send the close request"
ExpectExit "closing the window" 0

echo "PASS"
