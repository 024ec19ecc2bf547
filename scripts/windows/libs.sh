#!/bin/sh
# The libraries the Windows build ships, cross-compiled once with Debian's
# mingw-w64 from Debian's source packages and kept in
# build-cache/windows/: SDL2 (SDL2.dll), sdl12-compat (SDL.dll, the SDL 1.2
# the game is written for, which loads SDL2.dll) and FreeType (a static
# library linked into the programs; the game's text is drawn through it by
# the SDL_ttf calls of src/platform/web/sdl/web_ttf.cpp, because SDL_ttf 2.0's
# source files are gone from every Debian release's archive here).
#
# Where a release's source files are gone from the archive, the next
# release's are taken (sdl12-compat, as the handheld build does). A change of
# the recipe below builds them anew; each library built is noted, so a build
# that failed is taken up again where it stopped.
#
#   scripts/windows/libs.sh     builds what is missing; prints the prefix
set -eu

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
# shellcheck source=../handheld/debian.sh
. "$top/scripts/handheld/debian.sh"
cache=$top/build-cache/windows
prefix=$cache/prefix
JOBS=${JOBS:-4}
HOST=x86_64-w64-mingw32

SDL2_SUITE=bookworm
SDL12_SUITE=trixie
FREETYPE_SUITE=bookworm
# FreeType is built bare: the game's one TrueType font needs no zlib, PNG,
# bzip2, Brotli or HarfBuzz.
FREETYPE_OPTIONS="-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON"
recipe="1 $HOST $(x86_64-w64-mingw32-gcc -dumpversion) libsdl2/$SDL2_SUITE sdl12-compat/$SDL12_SUITE freetype/$FREETYPE_SUITE $FREETYPE_OPTIONS"

say() {
    echo "windows-libs: $*" >&2
}

# The source package $1 of release $2, unpacked with Debian's patches into
# $cache/src/$1.
Unpack() {
    package=$1 suite=$2
    rm -rf "$cache/src/$package" "$cache/dl/$package"
    mkdir -p "$cache/src" "$cache/dl/$package"
    if [ "$suite" = "$(. /etc/os-release && echo "$VERSION_CODENAME")" ] &&
        (cd "$cache/dl/$package" && apt-get -q source --download-only "$package" >/dev/null 2>&1); then
        :
    else
        rm -f "$cache/dl/$package"/*
        PrivateApt "$cache/apt-$suite" "$suite" amd64 src -o Acquire::Check-Valid-Until=false update >/dev/null
        (cd "$cache/dl/$package" && PrivateApt "$cache/apt-$suite" "$suite" amd64 src -o Debug::NoLocking=1 \
            source --download-only "$package" >/dev/null)
    fi
    dpkg-source -x "$cache/dl/$package"/*.dsc "$cache/src/$package" >/dev/null
}

# CMake for the Windows host: installs into the prefix, with the C runtime's
# helpers (libgcc) built into each DLL.
CrossCmake() {
    source=$1 build=$2
    shift 2
    cmake -S "$source" -B "$build" -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
        -DCMAKE_C_COMPILER=$HOST-gcc -DCMAKE_CXX_COMPILER=$HOST-g++ -DCMAKE_RC_COMPILER=$HOST-windres \
        -DCMAKE_FIND_ROOT_PATH="/usr/$HOST;$prefix" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_SHARED_LINKER_FLAGS="-static-libgcc" "$@" >/dev/null
    cmake --build "$build" -j "$JOBS" >/dev/null
    cmake --install "$build" >/dev/null
}

BuildSdl2() {
    Unpack libsdl2 $SDL2_SUITE
    CrossCmake "$cache/src/libsdl2" "$cache/obj/sdl2" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
}

BuildSdl12() {
    Unpack sdl12-compat $SDL12_SUITE
    CrossCmake "$cache/src/sdl12-compat" "$cache/obj/sdl12-compat" -DSDL2_INCLUDE_DIR="$prefix/include/SDL2" \
        -DSDL12TESTS=OFF -DSDL12DEVEL=ON -DSTATICDEVEL=OFF
}

BuildFreetype() {
    Unpack freetype $FREETYPE_SUITE
    # shellcheck disable=SC2086
    CrossCmake "$cache/src/freetype" "$cache/obj/freetype" -DBUILD_SHARED_LIBS=OFF $FREETYPE_OPTIONS
}

# Runs the rest of the words unless step $1 is noted as done, then notes it.
Step() {
    name=$1
    shift
    [ -e "$cache/.quorvel-step-$name" ] && return 0
    say "building $name (log: build-cache/windows/$name.log)"
    "$@" >"$cache/$name.log" 2>&1 || { tail -20 "$cache/$name.log" >&2; say "building $name failed"; exit 1; }
    : >"$cache/.quorvel-step-$name"
}

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ "$(cat "$cache/.quorvel-recipe" 2>/dev/null)" != "$recipe" ]; then
    rm -rf "$prefix" "$cache/obj" "$cache/src" "$cache"/.quorvel-step-*
    echo "$recipe" >"$cache/.quorvel-recipe"
fi
Step sdl2 BuildSdl2
Step sdl12-compat BuildSdl12
Step freetype BuildFreetype
flock -u 9
echo "$prefix"
