#!/bin/sh
# A Debian system of one release and architecture for qemu-user to run the
# handheld game in (qemu-aarch64 -L ROOT, qemu-arm -L ROOT): the C library
# and SDL2 with everything they load, as apt resolves them, downloaded with
# a private apt configuration and unpacked with dpkg-deb into a folder.
# Nothing is installed into this machine. Made once into build-cache/handheld/
# and kept; prints the folder.
#
# Usage: scripts/handheld/runroot.sh SUITE ARCH   (e.g. bullseye arm64)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
# shellcheck source=debian.sh
. "$here/debian.sh"
suite=$1
arch=$2
PACKAGES="libc6 libsdl2-2.0-0"
cache=$top/build-cache/handheld
root=$cache/run-$suite-$arch
recipe="$PACKAGES $(cksum <"$0" | cut -d' ' -f1)"

mkdir -p "$cache"
exec 9>"$cache/.lock-run-$suite-$arch"
flock 9
if [ "$(cat "$root/.quorvel-recipe" 2>/dev/null)" != "$recipe" ]; then
    apt=$cache/apt-$suite-$arch
    rm -rf "$root" "$root.tmp" "$apt"
    # shellcheck disable=SC2086
    { PrivateApt "$apt" "$suite" "$arch" bin update &&
        PrivateApt "$apt" "$suite" "$arch" bin -y -o Debug::NoLocking=1 --download-only install $PACKAGES; } \
        >"$cache/run-$suite-$arch.log" 2>&1 ||
        { tail -20 "$cache/run-$suite-$arch.log" >&2; echo "runroot: cannot download $suite $arch" >&2; exit 1; }
    mkdir -p "$root.tmp"
    for deb in "$apt"/cache/archives/*.deb; do
        dpkg-deb -x "$deb" "$root.tmp"
    done
    # One library folder, as on a merged-/usr system: the loader looks in
    # /lib/TRIPLET before /usr/lib/TRIPLET, and qemu-user takes a file missing
    # from the root from this machine instead.
    for dir in bin sbin lib; do
        if [ -d "$root.tmp/$dir" ] && [ ! -L "$root.tmp/$dir" ]; then
            mkdir -p "$root.tmp/usr/$dir"
            cp -a "$root.tmp/$dir/." "$root.tmp/usr/$dir/"
            rm -rf "${root:?}.tmp/$dir"
        fi
        ln -sfn "usr/$dir" "$root.tmp/$dir"
    done
    ls "$apt"/cache/archives/*.deb | sed 's,.*/,,' >"$root.tmp/.quorvel-packages"
    rm -rf "$apt/cache/archives"
    mv "$root.tmp" "$root"
    echo "$recipe" >"$root/.quorvel-recipe"
fi
echo "$root"
