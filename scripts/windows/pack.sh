#!/bin/sh
# Gathers the Windows build into the zip a player unpacks:
# BUILD/quorvel3d-windows-x64.zip, holding the folder "Quorvel 3D" with the
# game, the level tool, the DLLs they load, the data folder Quorvel\,
# README.txt (made from README.md's key tables) and the licences.
# Usage: sh scripts/windows/pack.sh BUILD LIBS   (build-windows and the prefix
# of scripts/windows/libs.sh)
set -eu
build=$(cd "${1:?usage: pack.sh BUILD LIBS}" && pwd)
libs=${2:?usage: pack.sh BUILD LIBS}
top=$(cd "$(dirname "$0")/../.." && pwd)
cache=$top/build-cache/windows/src
stage=$build/zip
folder="$stage/Quorvel 3D"
zip=$build/quorvel3d-windows-x64.zip
version=$(sed -n 's/.*GAME_VERSION = "\([^"]*\)".*/\1/p' "$top/src/base/version.h")

rm -rf "$stage" "$zip"
mkdir -p "$folder/Quorvel" "$folder/licences"
cp "$build/game/quorvel.exe" "$build/game/quorvel-level.exe" "$libs/bin/SDL.dll" "$libs/bin/SDL2.dll" "$folder/"
# What ships: the font, the pictures and the levels, gathered where nothing
# runs.
cp "$build"/shipped/Quorvel/* "$folder/Quorvel/"
x86_64-w64-mingw32-strip "$folder"/*.exe "$folder"/*.dll

# A Markdown table as text, in columns, without the backticks and without
# the column of the handheld's controls.
TextTable() {
    sed 's/–/-/g' | awk -F'|' '/^\|/ && !/^\|---/ {
        n = 0
        for (i = 2; i < NF; ++i) { if (i == 3) continue; c = $i; gsub(/^ +| +$/, "", c); gsub(/`/, "", c); cell[NR, ++n] = c
            if (length(c) > width[n]) width[n] = length(c) }
        rows[++count] = NR; cols = n }
        END { for (r = 1; r <= count; ++r) { line = "  "
            for (i = 1; i <= cols; ++i) line = line sprintf(i < cols ? "%-" width[i] "s  " : "%s", cell[rows[r], i])
            print line } }'
}
# The table under the heading $2 of file $1.
Section() {
    awk -v heading="$2" '/^## / { inside = ($0 == heading); next } inside' "$1"
}
keys=$(Section "$top/README.md" "## Keys" | TextTable)
pads=$(Section "$top/docs/playing.md" "## Gamepads" | TextTable)
[ -n "$keys" ] && [ -n "$pads" ] || { echo "pack.sh: no key or gamepad table found" >&2; exit 1; }
awk -v version="$version" -v keys="$keys" -v pads="$pads" '
    { gsub(/@VERSION@/, version) }
    $0 == "@KEYS@" { print keys; next }
    $0 == "@PADS@" { print pads; next }
    { print }' "$top/scripts/windows/README.txt.in" | sed 's/$/\r/' >"$folder/README.txt"

# Licences, in Windows' line ends.
Licence() {
    sed 's/\r$//; s/$/\r/' "$1" >"$folder/$2"
}
Licence "$top/LICENSE" LICENSE.txt
Licence "$cache/libsdl2/LICENSE.txt" licences/SDL2.txt
Licence "$cache/sdl12-compat/LICENSE.txt" licences/sdl12-compat.txt
Licence "$cache/freetype/docs/FTL.TXT" licences/FreeType-FTL.txt
Licence "$cache/freetype/debian/copyright" licences/FreeType-Debian-copyright.txt
Licence /usr/share/doc/fonts-liberation/copyright licences/LiberationSans.txt
Licence /usr/share/common-licenses/GPL-2 licences/GPL-2.txt
Licence /usr/share/doc/gcc-mingw-w64-base/copyright licences/gcc-runtime.txt
Licence /usr/share/doc/mingw-w64-x86-64-dev/copyright licences/mingw-w64-runtime.txt

(cd "$stage" && zip -q -X -r "$zip" "Quorvel 3D")
echo "$zip"
