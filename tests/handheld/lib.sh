# shellcheck shell=bash
# What the handheld tests share: how each architecture's programs run here.
# Sourced by the scripts beside it.

# The cross toolchain's name for ARCH (arm64 or armhf).
Triplet() {
    case "$1" in
        arm64) echo aarch64-linux-gnu ;;
        armhf) echo arm-linux-gnueabihf ;;
        *) echo "no handheld architecture '$1'" >&2; return 1 ;;
    esac
}

# The command line that runs an ARCH program under qemu-user, with the cross
# toolchain's C++ and C runtime for what the multiarch libraries lack.
Emulator() {
    case "$1" in
        arm64) echo "qemu-aarch64 -L /usr/aarch64-linux-gnu" ;;
        armhf) echo "qemu-arm -L /usr/arm-linux-gnueabihf" ;;
        *) echo "no handheld architecture '$1'" >&2; return 1 ;;
    esac
}

failures=0
Fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
