#!/bin/bash
# The handheld game as a player gets it, in a real window: unpacked from the
# ports package into a ports folder and started by its launch script from
# another folder, the ARCH program runs under qemu-user on a Debian system of
# release SUITE (its C library and SDL2) on a private Xvfb server. It shows
# its splash screen, goes on to the menu at a key, to play at another, walks
# while Up is held, goes back to the menu at Return, and ends at Escape with
# status 0, its settings written into its own folder.
# The window is 1x (320x240) and lies within the 640x480 screen, and its
# class is the program's file name, "quorvel".
# With a firmware's name (ArkOS, ROCKNIX), the stand-in PortMaster of
# portmaster.sh tells the script where the ports folder is and what
# processor the device has; the game's output then goes to log.txt in the
# port folder, gptokeyb runs for the exit hotkey until pm_finish ends it,
# and pm_platform_helper is called (ROCKNIX's asks for the window by the
# name the window has). With "nopad" after it, no built-in pad is recognised
# and the mapping is the whole database. Without, the script finds the game
# beside itself.
#
# Usage: tests/handheld/window.sh ARCH SUITE [ArkOS|ROCKNIX [nopad]]
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=portmaster.sh
source "$(dirname "$0")/portmaster.sh"
arch=$1
suite=$2
mode=${3:-plain}
pad=${4:-device}
emulator=$(Emulator "$arch" "$suite") || exit 1
source "$HANDHELD_TOP/tests/lib/xgame.sh"

RequireTools Xvfb xdotool xwd convert unzip
MakeWorkFolder quorvel-handheld-window
ports=$WORK/roms/ports
UnpackPorts "$ports" || fail "the ports package cannot be unpacked"
folder=$ports/quorvel3d
EmulateGame "$folder" "$arch" "$emulator"
XVFB_SCREEN=640x480x24 StartXvfb 191 240

# No GPU under emulation, and no session bus for SDL2 to start (its D-Bus
# child never ends under qemu).
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quorvel-bus
export SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER-software}
export SDL_FRAMEBUFFER_ACCELERATION=${SDL_FRAMEBUFFER_ACCELERATION-0}
export XDG_DATA_HOME=$WORK/data
output=$WORK/stdout.txt
record=$WORK/pm-record
if [ "$mode" != plain ]; then
    StandInPortMaster "$XDG_DATA_HOME/PortMaster" "$mode" "$(DeviceArch "$arch")" "${WORK#/}/roms" "$record" \
        "$([ "$pad" = nopad ] && echo none)" || fail "cannot write the stand-in PortMaster"
    output=$folder/log.txt
    unset DEVICE_ARCH
else
    # The processor is told by uname -m, which here says x86_64.
    DEVICE_ARCH=$(DeviceArch "$arch")
    export DEVICE_ARCH
fi
sdl2=$(grep -m1 -o 'libsdl2-2.0-0_[0-9.]*[0-9]' "${emulator##* }/.quorvel-packages" | sed 's/.*_//')
echo "window $arch on $suite ($mode): SDL2 $sdl2"
# sdl12-compat names the SDL2 it talks to: the release's, not this machine's.
export SDL12COMPAT_DEBUG_LOGGING=1
started=$(date +%s.%N)
LaunchIn / "$ports/Quorvel 3D.sh"
WaitForWindow
for _ in $(seq 1 100); do
    grep -qxF "If you can read this then your Serial Cable is working!" "$output" 2>/dev/null && break
    sleep 0.1
done
grep -qxF "If you can read this then your Serial Cable is working!" "$output" ||
    fail "no start-up line in ${output#"$WORK"/}"
grep -q "talking to SDL2 $sdl2\$" "$WORK/stderr.txt" "$output" ||
    fail "the game did not run on $suite's SDL2 $sdl2: $(grep -h 'talking to' "$WORK/stderr.txt" "$output")"
echo "ok: $arch: the game runs on $suite's SDL2 $sdl2"

AwaitGeometry 320x240
geometry=$(WindowGeometry)
IFS='x+' read -r width height left top <<<"$geometry"
[ "$width" = 320 ] && [ "$height" = 240 ] && [ "$left" -ge 0 ] && [ "$top" -ge 0 ] &&
    [ $((left + width)) -le 640 ] && [ $((top + height)) -le 480 ] ||
    fail "the window is $geometry, not 320x240 within the 640x480 screen"
echo "ok: $arch: the window is $geometry, within the 640x480 screen"
class=$(xprop -id "$WINDOW" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "quorvel", "quorvel"' ] || fail "the window's class is not the program's name: $class"
echo "ok: $arch: the window's class is the program's name, quorvel"

WaitForScreen ShowsPrompt 100 || fail "the splash prompt is not drawn ($(PromptPixels "$WORK/now.png") white pixels)"
echo "ok: $arch: the splash screen and its prompt ($(PromptPixels "$WORK/now.png") white pixels)"

FocusWindow
Key b
WaitForScreen IsMenu 100 || fail "b did not leave the splash screen for the menu"
echo "ok: $arch: b goes on to the menu"
Key b
WaitForScreen IsPlay 100 || fail "b on the menu did not start play"
Shot "$WORK/play-start.png" || fail "cannot capture the window"
echo "ok: $arch: b on the menu starts play"
xdotool keydown --window "$WINDOW" Up
sleep 1
xdotool keyup --window "$WINDOW" Up
sleep 0.5
Shot "$WORK/play-walked.png" || fail "cannot capture the window"
changed=$(compare -metric AE "$WORK/play-start.png" "$WORK/play-walked.png" null: 2>&1)
[ "${changed%%.*}" -gt 100 ] 2>/dev/null || fail "holding Up did not walk: $changed pixels changed"
echo "ok: $arch: holding Up walks ($changed pixels of the view changed)"
Key Return
WaitForScreen IsMenu 100 || fail "Return in play did not go back to the menu"
[ -f "$folder/Quorvel/settings.set" ] || fail "no settings file in the game's own Quorvel/"
Key Escape
ExpectExit "$arch: Escape at the menu" 0
echo "ok: $arch on $suite: played in $(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s under emulation"
if [ "$mode" != plain ]; then
    calls=$(tr '\n' ' ' <"$record" 2>/dev/null)
    grep -qxF "gptokeyb -1 quorvel" "$record" || fail "the launch script did not start gptokeyb for quorvel: $calls"
    grep -qxF "pm_platform_helper $folder/$(DeviceArch "$arch")/quorvel" "$record" ||
        fail "the launch script did not call pm_platform_helper for the game: $calls"
    tail -n 1 "$record" | grep -qxF pm_finish || fail "the launch script did not call pm_finish last: $calls"
    read -r hotkey <"$record.started" && ! kill -0 "$hotkey" 2>/dev/null || fail "gptokeyb still runs after the game"
    grep -qxF "control.txt: read" "$output" || fail "control.txt's output is not in log.txt"
    if [ "$mode" = ROCKNIX ]; then
        grep -qxF "swaymsg [app_id=quorvel] fullscreen enable" "$record" ||
            fail "ROCKNIX's helper did not ask for the window by the game's name: $calls"
        echo "ok: ROCKNIX's helper asked sway for app_id quorvel, the window's name"
    fi
    echo "ok: $mode: the output went to log.txt in the port folder; gptokeyb ran for quorvel until pm_finish; the helper was called"
fi
echo "PASS"
