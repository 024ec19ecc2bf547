#!/bin/sh
# make windows: the libraries (scripts/windows/libs.sh, built once), the
# game and its level tool cross-compiled into BUILD, and the zip
# (scripts/windows/pack.sh). The asset tool runs under Wine, in the Wine
# prefix BUILD/wine, made here on first use.
# Usage: sh scripts/windows/build.sh BUILD JOBS
set -eu
build=${1:?usage: build.sh BUILD JOBS}
jobs=${2:-4}
top=$(cd "$(dirname "$0")/../.." && pwd)
libs=$(JOBS=$jobs sh "$top/scripts/windows/libs.sh")
mkdir -p "$build"
build=$(cd "$build" && pwd)
if [ ! -e "$build/wine/.quorvel-ready" ]; then
    echo "windows: making the Wine prefix $build/wine"
    rm -rf "$build/wine"
    # No display: the prefix needs none, and Wine then asks for no window.
    env WINEPREFIX="$build/wine" WINEDEBUG=-all DISPLAY= WAYLAND_DISPLAY= wineboot -i >"$build/wineboot.log" 2>&1 ||
        { tail -20 "$build/wineboot.log" >&2; echo "windows: wineboot failed" >&2; exit 1; }
    : >"$build/wine/.quorvel-ready"
fi
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-windows.cmake" \
    -DQUORVEL_WINDOWS_LIBS="$libs" -DQUORVEL_WINEPREFIX="$build/wine" -DCMAKE_BUILD_TYPE=Release \
    -DQUORVEL_HARDENING=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$jobs"
sh "$top/scripts/windows/pack.sh" "$build" "$libs"
