#!/bin/bash
# The handheld game as a player gets it: unpacked from its archive and started
# by its own launch script, the ARCH program running under qemu-user in a real
# window under Xvfb, plays the whole game with a virtual game controller built
# for ARCH (the pad walkthrough of tests/e2e/pad.sh).
#
# Emulation has no GPU: SDL2 draws with its software renderer here, unless the
# caller chose otherwise. With an X display but no session bus SDL2 would start
# D-Bus, whose child never ends under qemu: the bus is pointed at nothing.
#
# Usage: tests/handheld/pad.sh ARCH
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
arch=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
archive=$root/build-$arch/quorvel3d-$arch.tar.gz
triplet=$(Triplet "$arch") || exit 1
emulator=$(Emulator "$arch") || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -C "$work" -xzf "$archive" || { echo "FAIL: $archive cannot be unpacked"; exit 1; }
folder=$work/quorvel3d

shim=$work/virtual_pad.so
cflags=$(PKG_CONFIG_LIBDIR=/usr/lib/$triplet/pkgconfig pkg-config --cflags sdl2) ||
    { echo "FAIL: no SDL2 headers for $arch (libsdl2-dev:$arch; see scripts/install-deps)"; exit 1; }
# shellcheck disable=SC2086
"$triplet-gcc" -Wall -Wextra -Werror -shared -fPIC -o "$shim" "$root/tests/pad/virtual_pad.c" $cflags -ldl ||
    { echo "FAIL: cannot build the virtual pad for $arch"; exit 1; }

# The launch script starts ./quorvel; here that is the emulator running the
# real program with the virtual pad slipped under it.
mv "$folder/quorvel" "$folder/quorvel.$arch"
cat >"$folder/quorvel" <<WRAPPER
#!/bin/sh
exec $emulator -E LD_PRELOAD=$shim ./quorvel.$arch
WRAPPER
chmod +x "$folder/quorvel"

export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quorvel-bus
export SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER-software}
export SDL_FRAMEBUFFER_ACCELERATION=${SDL_FRAMEBUFFER_ACCELERATION-0}
QUORVEL_PAD_SHIM=$shim QUORVEL_PAD_RUNNER=./quorvel3d.sh QUORVEL_E2E_SLOW=${QUORVEL_E2E_SLOW:-4} \
    bash "$root/tests/e2e/pad.sh" "$folder"
