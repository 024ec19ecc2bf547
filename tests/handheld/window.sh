#!/bin/bash
# The handheld game as a player gets it, in a real window: unpacked from its
# archive and started by its launch script from another folder, the ARCH
# program runs under qemu-user on a private Xvfb server, shows its splash
# screen, goes on to the menu at a button, writes its settings into its own
# folder and ends at Escape with status 0. (tests/handheld/pad.sh plays the
# whole game with a pad; this needs no virtual pad built for ARCH.)
#
# Usage: tests/handheld/window.sh ARCH
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
arch=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
emulator=$(Emulator "$arch") || exit 1
source "$root/tests/e2e/lib/xgame.sh"

RequireTools Xvfb xdotool xwd convert
MakeWorkFolder quorvel-handheld-window
tar -C "$WORK" -xzf "$root/build-$arch/quorvel3d-$arch.tar.gz" || fail "the $arch archive cannot be unpacked"
folder=$WORK/quorvel3d
mv "$folder/quorvel" "$folder/quorvel.$arch"
printf '#!/bin/sh\nexec %s ./quorvel.%s\n' "$emulator" "$arch" >"$folder/quorvel"
chmod +x "$folder/quorvel"
StartXvfb 191 240

# No GPU under emulation, and no session bus for SDL2 to start (its D-Bus
# child never ends under qemu).
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quorvel-bus
export SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER-software}
export SDL_FRAMEBUFFER_ACCELERATION=${SDL_FRAMEBUFFER_ACCELERATION-0}
LaunchIn / "$folder/quorvel3d.sh"
WaitForWindow
WaitForStartLine

WaitForScreen ShowsPrompt 100 || fail "the splash prompt is not drawn ($(PromptPixels "$WORK/now.png") white pixels)"
echo "ok: $arch: the splash screen and its prompt ($(PromptPixels "$WORK/now.png") white pixels)"

FocusWindow
Key b
WaitForScreen ShowsNoPrompt 100 || fail "B did not leave the splash screen"
GameRunning || fail "the game ended at B instead of showing the menu"
echo "ok: $arch: B goes on to the menu"
[ -f "$folder/Quorvel/settings.set" ] || fail "no settings file in the game's own Quorvel/"
Key Escape
ExpectExit "$arch: Escape at the menu" 0
echo "PASS"
