#!/bin/sh
# Builds the browser pages into a folder: FreeType's source from Debian (once),
# then the Emscripten build of web/CMakeLists.txt. The web build folder gets
# only what a site serves, ready for any static host; the build's own files
# (CMake's, FreeType's source and objects) stay in <desktop build>/web-build.
# Usage: sh web/build.sh <desktop build folder> <web build folder> <jobs>
set -eu
DESKTOP=$(cd "${1:?usage: build.sh <desktop build> <web build> <jobs>}" && pwd)
mkdir -p "${2:?usage: build.sh <desktop build> <web build> <jobs>}"
OUT=$(cd "$2" && pwd)
JOBS=${3:-2}
SOURCE=$(cd "$(dirname "$0")/.." && pwd)

# Debian's Emscripten runs its JavaScript tools with the machine's node, which
# finds Debian's JavaScript modules only here.
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_PATH

WORK="$DESKTOP/web-build"
mkdir -p "$WORK"
# Earlier builds kept their own files in the web build folder: FreeType's
# source moves (it need not be fetched again), CMake's goes.
if [ -d "$OUT/freetype" ] && [ ! -d "$WORK/freetype" ]; then mv "$OUT/freetype" "$WORK/freetype"; fi
rm -rf "$OUT/freetype" "$OUT/cmake"

# FreeType: the source of the very version the desktop's library was built from.
FT_DIR="$WORK/freetype"
version=$(dpkg-query -W -f='${source:Version}\n' libfreetype6 | head -n 1)
if [ ! -f "$FT_DIR/$version/include/ft2build.h" ]; then
    rm -rf "$FT_DIR/$version" "$FT_DIR/fetch"
    mkdir -p "$FT_DIR/fetch"
    echo "web: fetching FreeType $version's source (apt-get source)"
    (cd "$FT_DIR/fetch" && apt-get source -q "freetype=$version" >apt-source.log 2>&1) || {
        cat "$FT_DIR/fetch/apt-source.log" >&2
        echo "web: apt-get source freetype failed (scripts/install-deps web adds the source lists)" >&2
        exit 1
    }
    tree=""
    for candidate in "$FT_DIR"/fetch/freetype-*/; do
        [ -f "$candidate/include/ft2build.h" ] && tree=$candidate
    done
    [ -n "$tree" ] || { echo "web: no FreeType tree in $FT_DIR/fetch" >&2; exit 1; }
    mv "$tree" "$FT_DIR/$version"
    rm -rf "$FT_DIR/fetch"
fi

emcmake cmake -S "$SOURCE/web" -B "$WORK/cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DFREETYPE_SOURCE="$FT_DIR/$version" -DGAME_DATA="$DESKTOP/shipped/Quorvel" -DWEB_ICONS="$DESKTOP/dist/web-icons" \
    -DWEB_OUTPUT="$OUT" >/dev/null
cmake --build "$WORK/cmake" -j "$JOBS"
# The pages' files compressed beside themselves, for servers that send them so.
node "$SOURCE/web/precompress.mjs" "$OUT"
