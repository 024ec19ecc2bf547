#!/bin/sh
# Gathers what one cross build puts into the ports package, in
# BUILD_DIR/handheld/quorvel3d/:
#   DIR/quorvel     the game (finds DIR/lib/ by its run path); DIR is the
#                   processor's name on the device: aarch64 or armhf
#   DIR/lib/        SDL 1.2 (sdl12-compat), SDL_ttf 2.0 and what they load
#                   in turn, except the C library
#   Quorvel/        the font, pictures and levels
#   licenses/       the Debian copyright file of each package the folder
#                   carries a part of (the libraries, the font)
# SDL2 is not bundled: its video driver and pad mapping are the device's.
# scripts/handheld/ports.sh makes the package of both.
#
# Usage: scripts/handheld/pack.sh BUILD_DIR ARCH   (ARCH: arm64 or armhf)
set -eu

build=$1
arch=$2
case "$arch" in
    arm64) triplet=aarch64-linux-gnu device=aarch64 ;;
    armhf) triplet=arm-linux-gnueabihf device=armhf ;;
    *) echo "pack.sh: no handheld architecture '$arch' (arm64 or armhf)" >&2; exit 2 ;;
esac
game=$build/game
stage=$build/handheld
folder=$stage/quorvel3d
libs=$folder/$device/lib

rm -rf "$stage"
mkdir -p "$libs" "$folder/Quorvel" "$folder/licenses"
"$triplet-strip" -o "$folder/$device/quorvel" "$game/quorvel"
chmod 755 "$folder/$device/quorvel"
# The shipped data (build/shipped, where nothing runs): what a test run left
# in the game folder, a settings file or a level written over, stays behind.
cp "$build"/shipped/Quorvel/* "$folder/Quorvel/"

needed() {
    "$triplet-readelf" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
}

# Copies the copyright file of the package that installed $1 (a file name)
# from one of the folders after it.
license() {
    file=$1
    shift
    package=""
    for place in "$@"; do
        for owned in "$place/$file" "$(readlink -f "$place/$file")"; do
            package=$(dpkg -S "$owned" 2>/dev/null | sed -n '1s/[:,].*//p')
            [ -n "$package" ] && break 2
        done
    done
    if [ -z "$package" ] || [ ! -f "/usr/share/doc/$package/copyright" ]; then
        echo "pack.sh: no copyright file for $file (package '${package}')" >&2
        exit 1
    fi
    cp "/usr/share/doc/$package/copyright" "$folder/licenses/$package"
}

for fonts in /usr/share/fonts/truetype/liberation /usr/share/fonts/liberation; do
    if [ -e "$fonts/LiberationSans-Regular.ttf" ]; then
        license LiberationSans-Regular.ttf "$fonts"
        break
    fi
done

# The C library and its loader belong to the device.
from_device() {
    case "$1" in
        libc.so.*|libm.so.*|libdl.so.*|libpthread.so.*|librt.so.*|ld-linux*) return 0 ;;
        libSDL2-2.0.so.*) return 0 ;;
    esac
    return 1
}

pending=$(needed "$game/quorvel")
while [ -n "$pending" ]; do
    next=""
    for name in $pending; do
        from_device "$name" && continue
        [ -e "$libs/$name" ] && continue
        source=""
        for dir in /usr/lib/$triplet /lib/$triplet; do
            if [ -e "$dir/$name" ]; then source=$dir/$name; break; fi
        done
        if [ -z "$source" ]; then
            echo "pack.sh: $name, which the game needs, is not installed for $arch" >&2
            exit 1
        fi
        "$triplet-strip" --strip-unneeded -o "$libs/$name" "$source"
        license "$name" /usr/lib/$triplet /lib/$triplet
        next="$next $(needed "$source")"
    done
    pending=$next
done
echo "$folder"
