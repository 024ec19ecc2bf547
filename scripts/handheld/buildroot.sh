#!/bin/sh
# The handheld builds are made inside a Debian 11 (bullseye) system of their
# own, so that the game and every library packed with it need nothing newer
# of the device's C library than Debian 11's glibc 2.31 has; what they do
# ask for is older still, and tests/handheld/glibc.sh holds it to glibc 2.30,
# the oldest firmwares'. Debian 11 has the cross compilers and the arm64 and
# armhf libraries; sdl12-compat, which it lacks, is built there from a
# newer release's source package.
#
# The system is made once with debootstrap into build-cache/handheld/ and
# kept: a change of what it holds (the lists below) makes it anew. Each step
# that has been done is noted in it, so that a step that failed is taken up
# again where it stopped.
#
#   scripts/handheld/buildroot.sh ensure        make the system if needed
#   scripts/handheld/buildroot.sh run CMD...    run CMD in it, in this source
#                                               tree (seen at the same path)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
# shellcheck source=debian.sh
. "$here/debian.sh"
cache=$top/build-cache/handheld
root=$cache/bullseye
SUITE=bullseye
ARCHS="arm64 armhf"

# What the builds need, for the machine and for each architecture.
TOOLS="crossbuild-essential-arm64 crossbuild-essential-armhf cmake make pkg-config qemu-user \
dpkg-dev debhelper fakeroot fonts-liberation file"
PER_ARCH="libsdl2-dev libglu1-mesa-dev libx11-dev libgtest-dev libfreetype-dev"
# The release whose sdl12-compat source package is built (Debian 12's source
# files are no longer on every mirror).
SDL12_SUITE=trixie
recipe="1 $SUITE $TOOLS / $PER_ARCH / $SDL12_SUITE"

# Runs CMD inside the system, with this source tree mounted at its own path;
# the mounts end with the command.
InRoot() {
    unshare --mount --propagation private sh -c '
        root=$1 top=$2
        shift 2
        mkdir -p "$root$top"
        mount --bind "$top" "$root$top"
        mount -t proc proc "$root/proc"
        exec chroot "$root" /usr/bin/env -i HOME=/root LC_ALL=C.UTF-8 \
            PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin DEBIAN_FRONTEND=noninteractive "$@"
    ' sh "$root" "$top" "$@"
}

# Runs the rest of the words unless step $1 is noted as done, then notes it.
Step() {
    name=$1
    shift
    [ -e "$root/.quorvel-step-$name" ] && return 0
    "$@"
    : >"$root/.quorvel-step-$name"
}

MakeBase() {
    archive=$(HostArchive)
    rm -rf "$root"
    mkdir -p "$cache/debs"
    echo "buildroot: making a Debian 11 build system in $root"
    debootstrap --variant=minbase --arch=amd64 --cache-dir="$cache/debs" \
        --keyring="$DEBIAN_KEYRING" "$SUITE" "$root" "$archive" >"$cache/debootstrap.log" 2>&1 ||
        { tail -20 "$cache/debootstrap.log" >&2; echo "buildroot: debootstrap failed" >&2; exit 1; }
    echo "deb $archive $SUITE main" >"$root/etc/apt/sources.list"
    # No manual pages: nobody reads them here, and indexing them is slow.
    echo "path-exclude=/usr/share/man/*" >"$root/etc/dpkg/dpkg.cfg.d/quorvel-no-man"
}

InstallTools() {
    wanted=$TOOLS
    for arch in $ARCHS; do
        InRoot dpkg --add-architecture "$arch"
        for p in $PER_ARCH; do wanted="$wanted $p:$arch"; done
    done
    InRoot apt-get -q update >/dev/null
    # shellcheck disable=SC2086
    InRoot apt-get -q -y --no-install-recommends install $wanted >"$cache/apt.log" 2>&1 ||
        { tail -20 "$cache/apt.log" >&2; echo "buildroot: apt-get install failed" >&2; exit 1; }
}

BuildSdl12() {
    sources=$cache/sdl12-compat
    rm -rf "$sources"
    mkdir -p "$sources"
    PrivateApt "$cache/apt-$SDL12_SUITE-src" "$SDL12_SUITE" amd64 src update >/dev/null
    (cd "$sources" && PrivateApt "$cache/apt-$SDL12_SUITE-src" "$SDL12_SUITE" amd64 src -o Debug::NoLocking=1 \
        source --download-only sdl12-compat >/dev/null)
    rm -rf "$root/build/sdl12-compat"
    mkdir -p "$root/build/sdl12-compat"
    cp "$sources"/* "$root/build/sdl12-compat/"
    for arch in $ARCHS; do
        InRoot sh -c "cd /build/sdl12-compat && rm -rf src-$arch && dpkg-source -x *.dsc src-$arch >/dev/null &&
            cd src-$arch && DEB_BUILD_OPTIONS='nocheck nodoc' dpkg-buildpackage -a $arch -B -d -us -uc" \
            >"$cache/sdl12-compat-$arch.log" 2>&1 ||
            { tail -20 "$cache/sdl12-compat-$arch.log" >&2; echo "buildroot: sdl12-compat for $arch failed" >&2; exit 1; }
    done
}

# SDL 1.2 as built, and SDL_ttf 2.0 over it.
InstallSdl12() {
    debs=""
    for arch in $ARCHS; do
        for deb in "$root"/build/sdl12-compat/*_"$arch".deb; do
            case "$deb" in *-tests_*|*-dbgsym_*) continue ;; esac
            debs="$debs ${deb#"$root"}"
        done
        debs="$debs libsdl-ttf2.0-dev:$arch"
    done
    # shellcheck disable=SC2086
    InRoot apt-get -q -y --no-install-recommends install $debs >>"$cache/apt.log" 2>&1 ||
        { tail -20 "$cache/apt.log" >&2; echo "buildroot: installing SDL 1.2 failed" >&2; exit 1; }
    InRoot apt-get clean
}

Make() {
    [ "$(cat "$root/.quorvel-recipe" 2>/dev/null)" = "$recipe" ] || MakeBase
    echo "$recipe" >"$root/.quorvel-recipe"
    Step tools InstallTools
    Step sdl12 BuildSdl12
    Step sdl12-installed InstallSdl12
    : >"$root/.quorvel-ready"
}

Ensure() {
    mkdir -p "$cache"
    exec 9>"$cache/.lock"
    flock 9
    if [ "$(cat "$root/.quorvel-recipe" 2>/dev/null)" != "$recipe" ] || [ ! -e "$root/.quorvel-ready" ]; then
        Make
    fi
    flock -u 9
}

case "${1:-}" in
    ensure) Ensure ;;
    run) shift; Ensure; InRoot sh -c 'cd "$1" && shift && exec "$@"' sh "$top" "$@" ;;
    *) echo "usage: scripts/handheld/buildroot.sh ensure | run CMD..." >&2; exit 2 ;;
esac
