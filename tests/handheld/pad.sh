#!/bin/bash
# The handheld game as a player gets it: unpacked from the ports package and
# started by its launch script, the ARCH program running under qemu-user on
# a Debian system of release SUITE (its C library and SDL2) in a real window
# under Xvfb, plays the whole game with a virtual game controller (the pad
# walkthrough of tests/e2e/pad.sh). The virtual pad is built in the handheld
# build system against Debian 11's SDL2 headers, so that it loads on both
# releases; on SDL2 2.0.14 it attaches with SDL_JoystickAttachVirtual.
#
# Emulation has no GPU: SDL2 draws with its software renderer here, unless the
# caller chose otherwise. With an X display but no session bus SDL2 would start
# D-Bus, whose child never ends under qemu: the bus is pointed at nothing.
#
# Usage: tests/handheld/pad.sh ARCH SUITE
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
arch=$1
suite=$2
root=$HANDHELD_TOP
emulator=$(Emulator "$arch" "$suite") || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
UnpackPorts "$work" || { echo "FAIL: $PORTS_ZIP cannot be unpacked"; exit 1; }
folder=$work/quorvel3d

# Built in the build system, which sees this source tree at its own path.
shim_dir=$root/build-$arch/virtual-pad
mkdir -p "$shim_dir"
triplet=$( [ "$arch" = arm64 ] && echo aarch64-linux-gnu || echo arm-linux-gnueabihf )
sh "$root/scripts/handheld/buildroot.sh" run sh -c "$triplet-gcc -Wall -Wextra -Werror -shared -fPIC \
    -o '$shim_dir/virtual_pad.so' tests/pad/virtual_pad.c \$(PKG_CONFIG_LIBDIR=/usr/lib/$triplet/pkgconfig \
    pkg-config --cflags sdl2) -ldl" || { echo "FAIL: cannot build the virtual pad for $arch"; exit 1; }
cp "$shim_dir/virtual_pad.so" "$work/virtual_pad.so"
shim=$work/virtual_pad.so

# The launch script, in the game folder, starts DIR/quorvel: here that is the
# emulator running the real program with the virtual pad slipped under it.
cp "$folder/../Quorvel 3D.sh" "$folder/quorvel3d.sh"
# The pad walkthrough puts its runner before ./quorvel; the launch script
# starts the game itself, and the game takes no arguments, so that word is
# dropped here.
printf '#!/bin/sh\nshift\nexec ./quorvel3d.sh "$@"\n' >"$folder/launch-for-test.sh"
chmod +x "$folder/launch-for-test.sh"
EmulateGame "$folder" "$arch" "$emulator" -E "LD_PRELOAD=$shim"

export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quorvel-bus
export SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER-software}
export SDL_FRAMEBUFFER_ACCELERATION=${SDL_FRAMEBUFFER_ACCELERATION-0}
DEVICE_ARCH=$(DeviceArch "$arch")
export DEVICE_ARCH XDG_DATA_HOME=$work/no-portmaster
echo "pad $arch on $suite: $(grep -m1 -o 'libsdl2-2.0-0_[^_]*' "${emulator##* }/.quorvel-packages")"
QUORVEL_PAD_SHIM=$shim QUORVEL_PAD_RUNNER=./launch-for-test.sh QUORVEL_E2E_SLOW=${QUORVEL_E2E_SLOW:-4} \
    bash "$root/tests/e2e/pad.sh" "$folder"
