#!/bin/bash
# Frames of shipped levels drawn by a handheld build equal this machine's.
# The wall view, sky, floor and compass are integer arithmetic and must match
# pixel for pixel. Anti-aliased text is blended by SDL2, whose blitter rounds
# differently on each processor (SIMD on x86, plain C on ARM); where text lies
# over anything but black (the two stats texts touching, the splash's shadows)
# its edge pixels may differ by a few levels, and nowhere else.
#
# The ARCH build runs under qemu-user on Debian 12 with the libraries
# gathered for the ports package.
#
# Usage: tests/handheld/frames.sh HOST_BUILD ARCH
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
host=$1/game
arch=$2
cross=$HANDHELD_TOP/build-$arch/game
read -r -a emulator <<<"$(Emulator "$arch" bookworm)"
emulator+=(-E "LD_LIBRARY_PATH=$HANDHELD_TOP/build-$arch/handheld/quorvel3d/$(DeviceArch "$arch")/lib")
TEXT_ROUNDING=4     # levels per channel
PANEL_TOP=210       # the stats panel: rows 210..239

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy

# The largest difference of one channel between two pictures, 0..255.
MaxDifference() {
    local max
    max=$(convert "$1" "$2" -compose difference -composite -separate -append -format '%[max]' info: 2>&1) || return 1
    echo $((max / 257))
}

DifferingPixels() {
    compare -metric AE "$1" "$2" null: 2>&1
}

Render() {  # folder runner... -- level options...
    local folder=$1; shift
    local runner=()
    while [ "$1" != "--" ]; do runner+=("$1"); shift; done
    shift
    (cd "$folder" && "${runner[@]}" ./quorvel-level render "$@" >/dev/null)
}

checked=0
for level in 0 8 14 24; do
    for view in "" "--angle 45" "--angle 200" "--stats"; do
        name=lvl$level${view// /}
        # shellcheck disable=SC2086
        Render "$host" env -- "Quorvel/lvl$level.qlv" -o "$work/host-$name.bmp" $view ||
            { Fail "$name: the host build did not render"; continue; }
        # shellcheck disable=SC2086
        Render "$cross" "${emulator[@]}" -- "Quorvel/lvl$level.qlv" -o "$work/$arch-$name.bmp" $view ||
            { Fail "$name: the $arch build did not render"; continue; }
        checked=$((checked + 1))
        if [ "$view" = "--stats" ]; then
            for side in host "$arch"; do
                convert "$work/$side-$name.bmp" -crop "320x${PANEL_TOP}+0+0" +repage "$work/$side-$name-view.bmp"
            done
            pixels=$(DifferingPixels "$work/host-$name-view.bmp" "$work/$arch-$name-view.bmp")
            [ "$pixels" = 0 ] || Fail "$name: $pixels pixels of the view above the panel differ on $arch"
            most=$(MaxDifference "$work/host-$name.bmp" "$work/$arch-$name.bmp")
            [ "$most" -le $TEXT_ROUNDING ] || Fail "$name: the panel text differs by $most levels on $arch"
        else
            pixels=$(DifferingPixels "$work/host-$name.bmp" "$work/$arch-$name.bmp")
            [ "$pixels" = 0 ] || Fail "$name: $pixels pixels differ on $arch"
        fi
    done
done

# The pictures the asset tool draws at build time, each build its own.
for picture in screenshot arrow1 arrow6 arrow11; do
    pixels=$(DifferingPixels "$host/Quorvel/$picture.bmp" "$cross/Quorvel/$picture.bmp")
    [ "$pixels" = 0 ] || Fail "$picture.bmp: $pixels pixels differ on $arch"
done
most=$(MaxDifference "$host/Quorvel/splash.bmp" "$cross/Quorvel/splash.bmp")
[ "$most" -le $TEXT_ROUNDING ] || Fail "splash.bmp: differs by $most levels on $arch"

echo "frames $arch: $checked frames and 5 pictures compared, $failures failures"
[ "$failures" -eq 0 ]
