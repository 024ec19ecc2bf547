# shellcheck shell=bash
# What the handheld tests share: where the ports package lies, and how each
# architecture's programs run here. Sourced by the scripts beside it.

HANDHELD_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
PORTS_ZIP=${PORTS_ZIP:-$HANDHELD_TOP/build-ports/quorvel3d.zip}

# The processor's name on the device, and the package's folder of its game,
# for ARCH (arm64 or armhf).
DeviceArch() {
    case "$1" in
        arm64) echo aarch64 ;;
        armhf) echo armhf ;;
        *) echo "no handheld architecture '$1'" >&2; return 1 ;;
    esac
}

# The command line that runs an ARCH program under qemu-user on a Debian
# system of release SUITE (bullseye: Debian 11, bookworm: Debian 12), made by
# scripts/handheld/runroot.sh: its C library and SDL2.
Emulator() {
    local root
    root=$(sh "$HANDHELD_TOP/scripts/handheld/runroot.sh" "$2" "$1") || return 1
    case "$1" in
        arm64) echo "qemu-aarch64 -L $root" ;;
        armhf) echo "qemu-arm -L $root" ;;
    esac
}

# Unpacks the ports package into the folder $1, as a player does into the
# ports folder.
UnpackPorts() {
    mkdir -p "$1" && unzip -q -o "$PORTS_ZIP" -d "$1"
}

# Puts an emulator in front of the ARCH game in the unpacked folder $1: the
# program becomes DIR/quorvel.ARCH, and DIR/quorvel a script that runs it
# under qemu-user with the rest of the words (options of qemu).
EmulateGame() {
    local folder=$1 arch=$2
    shift 2
    local dir
    dir=$folder/$(DeviceArch "$arch") || return 1
    mv "$dir/quorvel" "$dir/quorvel.$arch"
    printf '#!/bin/sh\nexec %s "$(dirname "$0")/quorvel.%s" "$@"\n' "$*" "$arch" >"$dir/quorvel"
    chmod +x "$dir/quorvel"
}

failures=0
Fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
