#!/bin/bash
# The README's commands on a Debian 12 that has nothing, as a new player runs
# them:
#   1. A bare system (debootstrap --variant=minbase of bookworm, from the
#      archive this machine installs from), the source tree cloned into it
#      (its last commit: what is not committed is not tried), the README's first apt-get line run as root, then
#      `make play` with this test's Xvfb reachable: the game's window must
#      appear, and Escape at the splash screen must end `make play` with 0.
#      Then `make deb` there.
#   2. A second fresh copy of the bare system: the package's dependencies
#      installed with apt and the file list taken; the package installed with
#      apt, its launcher started (window seen, Escape, 0), the package purged;
#      the file list must be the one taken before, and dpkg must know nothing
#      of it.
# The bare system is made once and kept as a tarball in build-cache/bare/
# (a change of the archive or of the recipe below makes it anew); the Debian
# packages apt fetches are kept beside it, so a later run downloads nothing
# it already has. Runs as root (unshare, chroot and mount).
# Usage: bash tests/bare/bare_debian.sh
set -u

SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
source "$SOURCE/tests/lib/xgame.sh"
# shellcheck source=../../scripts/handheld/debian.sh
. "$SOURCE/scripts/handheld/debian.sh"

[ "$(id -u)" -eq 0 ] || fail "the bare-system test makes a Debian system with debootstrap and chroot: run it as root"
RequireTools Xvfb xdotool debootstrap unshare chroot git tar zstd
MakeWorkFolder quorvel-bare
StartXvfb 260 299
JOBS=${JOBS:-$(nproc)}

SUITE=bookworm
CACHE=$SOURCE/build-cache/bare
ARCHIVE=$(HostArchive) || fail "no Debian archive found in this machine's apt sources"
RECIPE="1 $SUITE minbase $ARCHIVE"
TARBALL=$CACHE/$SUITE-minbase.tar.zst
mkdir -p "$CACHE/archives/partial"

# The lines of this machine's apt configuration that say how it reaches the
# archive (a proxy), for the bare system's apt to reach it the same way.
HostAptReach() {
    apt-config dump 2>/dev/null | grep -E '^Acquire::([a-z]+::)?Proxy' || true
}

# Makes the bare system's tarball unless the one in the cache is of this
# recipe; one run at a time.
EnsureTarball() {
    exec 8>"$CACHE/.lock"
    flock 8
    if [ -f "$TARBALL" ] && [ "$(cat "$CACHE/recipe" 2>/dev/null)" = "$RECIPE" ]; then
        flock -u 8
        return 0
    fi
    local root=$WORK/debootstrap started=$SECONDS
    echo "note: making a bare Debian 12 in the cache (debootstrap --variant=minbase)"
    mkdir -p "$CACHE/debs"
    debootstrap --variant=minbase --arch=amd64 --cache-dir="$CACHE/debs" --keyring="$DEBIAN_KEYRING" \
        "$SUITE" "$root" "$ARCHIVE" >"$WORK/debootstrap.log" 2>&1 ||
        { tail -n 20 "$WORK/debootstrap.log" >&2; fail "debootstrap failed"; }
    printf 'deb %s %s main\ndeb %s %s-updates main\n' "$ARCHIVE" "$SUITE" "$ARCHIVE" "$SUITE" \
        >"$root/etc/apt/sources.list"
    HostAptReach >"$root/etc/apt/apt.conf.d/50host-reach"
    rm -rf "$root"/var/cache/apt/archives/*.deb "$root"/var/lib/apt/lists/*_Packages
    tar -C "$root" --zstd -cf "$TARBALL.new" . || fail "cannot write $TARBALL"
    mv "$TARBALL.new" "$TARBALL"
    echo "$RECIPE" >"$CACHE/recipe"
    rm -rf "$root"
    echo "note: bare system made in $((SECONDS - started)) s: $(du -h "$TARBALL" | cut -f1) $TARBALL"
    flock -u 8
}

# Unpacks a fresh copy of the bare system into $WORK/$1.
FreshRoot() {
    local root=$WORK/$1
    mkdir -p "$root"
    tar -C "$root" --zstd -xf "$TARBALL" || fail "cannot unpack $TARBALL"
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
}

# Sets BARE to the command that runs the words after $1 as root inside the
# system $WORK/$1, in a mount namespace of its own: /proc, /dev, the X
# server's sockets and the cache of Debian packages are mounted in, and end
# with the command. The environment is a login's (HOME, PATH), with DISPLAY
# for this test's X server and JOBS for make.
BareCommand() {
    local root=$WORK/$1
    shift
    BARE=(unshare --mount --propagation private sh -c '
        root=$1 archives=$2
        shift 2
        mount -t proc proc "$root/proc" &&
        mount --bind /dev "$root/dev" && mount --bind /dev/pts "$root/dev/pts" &&
        mkdir -p "$root/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" &&
        mount --bind "$archives" "$root/var/cache/apt/archives" || exit 125
        exec chroot "$root" /usr/bin/env -i HOME=/root LC_ALL=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
    ' sh "$root" "$CACHE/archives" DISPLAY="$DISPLAY" JOBS="$JOBS" "$@")
}
InBare() {
    BareCommand "$@"
    "${BARE[@]}"
}

# Starts the words after $1 inside the system $WORK/$1 in the background, as
# a process group of its own (ended by its id at exit), its output where a
# game's goes; sets GAME_PID.
LaunchInBare() {
    BareCommand "$@"
    : >"$WORK/stdout.txt"
    : >"$WORK/stderr.txt"
    ReleaseKeys
    setsid "${BARE[@]}" >>"$WORK/stdout.txt" 2>>"$WORK/stderr.txt" &
    GAME_PID=$!
    GROUP=$GAME_PID
    GAME_STATUS=""
    GAME_LAUNCHED=1
    WINDOW=""
}
GROUP=""
OnCleanup() {
    [ -n "$GROUP" ] && kill -- -"$GROUP" 2>/dev/null
}

# Every file and folder of the system $WORK/$1 with its type, mode and size,
# leaving out what apt and dpkg keep of their own work (their lists, caches,
# logs and database, read through dpkg instead) and the root's home, where
# the player's game folder stays by design.
FileList() {
    (cd "$WORK/$1" && find . \( -path ./proc -o -path ./dev -o -path ./sys -o -path ./run -o -path ./tmp \
        -o -path ./root -o -path ./var/cache/apt -o -path ./var/lib/apt -o -path ./var/log \
        -o -path ./var/lib/dpkg -o -path ./var/cache/debconf -o -path ./var/cache/ldconfig \) -prune \
        -o -printf '%y %m %s %p %l\n' | sort)
}

# Waits for the window of the program started as GAME_PID (its build may come
# first: up to $1 s), sends Escape and expects the exit status 0.
PlayAndQuit() {
    local what=$1 seconds=$2
    for _ in $(seq 1 $((seconds * 10))); do
        WINDOW=$(xdotool search --name "$WINDOW_NAME" 2>/dev/null | head -n 1)
        [ -n "$WINDOW" ] && break
        GameRunning || { WaitForGameEnd 1; fail "$what ended with status $GAME_STATUS before any window"; }
        sleep 0.1
    done
    [ -n "$WINDOW" ] || fail "$what: no window named \"$WINDOW_NAME\" within $seconds s"
    FindShownWindow
    echo "ok: $what: the game's window is shown"
    FocusWindow
    sleep 0.5
    Key Escape
    ExpectExit "$what: Escape at the splash screen" 0
}

started=$SECONDS
EnsureTarball

# --- 1. the README's commands ---------------------------------------------
FreshRoot player
git clone -q --no-hardlinks "$SOURCE" "$WORK/player/root/quorvel" >"$WORK/clone.log" 2>&1 &&
    git -C "$WORK/player/root/quorvel" checkout -q "$(git -C "$SOURCE" rev-parse HEAD)" ||
    { cat "$WORK/clone.log" >&2; fail "cannot clone the source tree into the bare system"; }
# The README's first apt-get command: a line of a fenced block, or in backticks.
APT_LINE=$({ grep -n '^apt-get ' "$SOURCE/README.md"; grep -no '`apt-get [^`]*`' "$SOURCE/README.md" | tr -d '`'; } |
    sort -t: -k1,1n | head -n 1 | cut -d: -f2-)
[ -n "$APT_LINE" ] || fail "README.md names no apt-get line"
echo "note: as root in the bare system: $APT_LINE"
# The player answers yes to apt's question.
yes | InBare player sh -c "$APT_LINE" >"$WORK/apt-line.log" 2>&1 ||
    { tail -n 20 "$WORK/apt-line.log" >&2; fail "the README's line \"$APT_LINE\" failed in the bare system"; }
echo "ok: the README's \"$APT_LINE\" ran in the bare system"

LaunchInBare player sh -c 'cd /root/quorvel && exec make play'
PlayAndQuit "make play" 1800
echo "note: make play built and ran after $((SECONDS - started)) s"

InBare player sh -c 'cd /root/quorvel && make deb' >"$WORK/deb.log" 2>&1 ||
    { tail -n 20 "$WORK/deb.log" >&2; fail "make deb failed in the bare system"; }
DEB=$(ls "$WORK"/player/root/quorvel/build/quorvel_*.deb 2>/dev/null | head -n 1)
[ -n "$DEB" ] || fail "make deb made no package in build/"
echo "ok: make deb made ${DEB##*/}"

# --- 2. the package on another bare system ---------------------------------
FreshRoot package
cp "$DEB" "$WORK/package/tmp/quorvel.deb" || fail "cannot copy the package into the second system"
rm -rf "$WORK/player"
depends=$(dpkg-deb -f "$WORK/package/tmp/quorvel.deb" Depends)
InBare package sh -c "apt-get -q update && apt-get -q -y --no-install-recommends satisfy '$depends'" \
    >"$WORK/depends.log" 2>&1 || { tail -n 20 "$WORK/depends.log" >&2; fail "apt cannot install the package's dependencies: $depends"; }
FileList package >"$WORK/before.txt"
InBare package apt-get -q -y --no-install-recommends install /tmp/quorvel.deb >"$WORK/install.log" 2>&1 ||
    { tail -n 20 "$WORK/install.log" >&2; fail "apt-get install of the package failed"; }
grep -q '^Setting up quorvel ' "$WORK/install.log" || fail "apt did not set the package up"
[ "$(FileList package | wc -l)" -gt "$(wc -l <"$WORK/before.txt")" ] || fail "the package installed no file"
echo "ok: apt installed ${DEB##*/} on a second bare system"

LaunchInBare package sh -c 'cd /root && exec /usr/games/quorvel'
PlayAndQuit "the package's quorvel" 30

InBare package apt-get -q -y purge quorvel >"$WORK/purge.log" 2>&1 ||
    { tail -n 20 "$WORK/purge.log" >&2; fail "apt-get purge quorvel failed"; }
FileList package >"$WORK/after.txt"
diff "$WORK/before.txt" "$WORK/after.txt" >&2 || fail "the purged package left or took files (above: < before, > after)"
InBare package dpkg-query -W -f='${db:Status-Status}' quorvel 2>/dev/null | grep -qv 'not-installed' &&
    fail "dpkg still knows the package after the purge"
echo "ok: purged, the package left no file and dpkg knows nothing of it"
echo "note: the bare-system test took $((SECONDS - started)) s"
echo "PASS"
