#!/bin/bash
# The ports package, build-ports/quorvel3d.zip, as a firmware's Ports menu and
# PortMaster take one: the launch script and one folder at the top, the
# folder's port.json, gameinfo.xml, README.md and screenshot, the data, the
# game for both processors with every library it needs that a firmware is not
# expected to have (found through the program's run path on Debian 11), and
# no settings file, so that a new version unzipped over an old one keeps the
# player's colours.
#
# Usage: tests/handheld/package.sh
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -f "$PORTS_ZIP" ] || { echo "FAIL: no $PORTS_ZIP (make ports)"; exit 1; }
echo "package: $(stat -c %s "$PORTS_ZIP") bytes"

top=$(unzip -Z1 "$PORTS_ZIP" | sed 's,/.*,/,' | sort -u | tr '\n' '|')
[ "$top" = "Quorvel 3D.sh|quorvel3d/|" ] || Fail "the top of the zip is not the script and the folder: $top"
unzip -Z1 "$PORTS_ZIP" | grep -q 'settings\.set$' && Fail "the zip carries a settings file"

ports=$work/ports
UnpackPorts "$ports" || { echo "FAIL: $PORTS_ZIP cannot be unpacked"; exit 1; }
folder=$ports/quorvel3d
[ -x "$ports/Quorvel 3D.sh" ] || Fail "the launch script is not executable"

# port.json: each field as the ports repository's generator writes it (the
# value, a tab, the query); min_glibc is checked by glibc.sh.
json=$folder/port.json
while IFS=$'\t' read -r expected query; do
    got=$(jq -c "$query" "$json" 2>&1)
    [ "$got" = "$expected" ] || Fail "port.json $query: got $got, expected $expected"
done <<'FIELDS'
4	.version
"quorvel3d.zip"	.name
["Quorvel 3D.sh","quorvel3d"]	.items
[]	.items_opt
["arch","availability","desc","desc_md","exp","genres","image","inst","inst_md","min_glibc","porter","reqs","rtr","runtime","store","title"]	.attr | keys
"Quorvel! 3D"	.attr.title
"Ready to run."	.attr.inst
true	.attr.rtr
false	.attr.exp
"full"	.attr.availability
["aarch64","armhf"]	.attr.arch
[]	.attr.runtime
[]	.attr.store
[]	.attr.reqs
["puzzle"]	.attr.genres
true	.attr.desc | type == "string" and length > 10
true	.attr.porter | length == 1 and (.[0] | test("^[A-Za-z0-9_.-]+$"))
FIELDS
jq -r '.attr.porter[0]' "$json" | grep -qi 'developers\|placeholder\|todo' && Fail "port.json names no porter"

# gameinfo.xml: a gamelist entry whose paths lead to the script and picture.
info=$folder/gameinfo.xml
for element in '<path>./Quorvel 3D.sh</path>' '<name>Quorvel! 3D</name>' '<image>./quorvel3d/screenshot.png</image>'; do
    grep -qF "$element" "$info" || Fail "gameinfo.xml has no $element"
done
grep -q '<desc>.\{20,\}</desc>' "$info" || Fail "gameinfo.xml has no description"
[ "$(sed -n 's,.*<game>.*,&,p;s,.*</game>.*,&,p' "$info" | wc -l)" -eq 2 ] || Fail "gameinfo.xml is not one game entry"
size=$(identify -format '%m %wx%h' "$folder/screenshot.png" 2>&1)
[ "$size" = "PNG 640x480" ] || Fail "screenshot.png is not a 640x480 PNG of the game: $size"
# The ports repository asks for a frame of play: the maze view over the
# panel, not a menu.
cmp -s "$folder/screenshot.png" "$HANDHELD_TOP/docs/screenshots/play.png" || Fail "screenshot.png is not the frame of play"
grep -q '^## Controls' "$folder/README.md" || Fail "README.md has no controls"
grep -q '^Thanks to ' "$folder/README.md" || Fail "README.md thanks nobody"

expected="Quorvel/arial.ttf Quorvel/splash.bmp Quorvel/screenshot.bmp"
for k in $(seq 1 16); do expected="$expected Quorvel/arrow$k.bmp"; done
for n in $(seq 0 24); do expected="$expected Quorvel/lvl$n.qlv"; done
for file in $expected; do
    [ -f "$folder/$file" ] || Fail "$file is missing from the package"
done
for package in libsdl1.2debian libsdl-ttf2.0-0 libfreetype6 libpng16-16 fonts-liberation; do
    [ -s "$folder/licenses/$package" ] || Fail "no copyright file of $package in licenses/"
done
cmp -s "$folder/licenses/LICENSE.quorvel3d" "$HANDHELD_TOP/LICENSE" || Fail "licenses/LICENSE.quorvel3d is not the game's LICENSE"
for words in "Liberation Sans" "LIBERATION font software" "GNU GENERAL PUBLIC LICENSE" "Version 2, June 1991"; do
    grep -q "$words" "$folder/licenses/LICENSE.liberation-sans" 2>/dev/null ||
        Fail "licenses/LICENSE.liberation-sans lacks \"$words\""
done

# The layout of a pull request to the ports repository: the port's facts and
# its script beside the port folder, which holds the rest of the zip's.
repo=$(dirname "$PORTS_ZIP")/ports/quorvel3d
listed=$(cd "$repo" 2>/dev/null && ls -A | tr '\n' '|')
[ "$listed" = "Quorvel 3D.sh|README.md|gameinfo.xml|port.json|quorvel3d|screenshot.png|" ] ||
    Fail "the repository layout $repo holds: $listed"
[ -x "$repo/Quorvel 3D.sh" ] && cmp -s "$repo/Quorvel 3D.sh" "$ports/Quorvel 3D.sh" || Fail "the repository layout's script is not the zip's"
for file in port.json README.md screenshot.png gameinfo.xml; do
    cmp -s "$repo/$file" "$folder/$file" || Fail "the repository layout's $file is not the zip's"
done
differ=$(diff -r -x port.json -x README.md -x screenshot.png -x gameinfo.xml "$folder" "$repo/quorvel3d" 2>&1)
[ -z "$differ" ] || Fail "the repository layout's folder is not the zip's: $differ"

# Each processor's game, as the device's loader would resolve its libraries
# on Debian 11: the bundled ones from DIR/lib/, only the C library from the
# system; SDL2, which sdl12-compat opens itself, is the device's.
for arch in arm64 armhf; do
    dir=$folder/$(DeviceArch "$arch")
    [ -x "$dir/quorvel" ] || { Fail "no $arch program in the package"; continue; }
    machine=$(readelf -h "$dir/quorvel" | sed -n 's/^ *Machine: *//p')
    [ "$machine" = "$( [ "$arch" = arm64 ] && echo AArch64 || echo ARM)" ] ||
        Fail "$dir/quorvel is not an $arch program: machine '$machine'"
    read -r -a emulator <<<"$(Emulator "$arch" bullseye)"
    resolved=$(cd "$folder" && "${emulator[@]}" -E LD_TRACE_LOADED_OBJECTS=1 "$dir/quorvel" 2>&1)
    for library in libSDL-1.2.so.0 libSDL_ttf-2.0.so.0 libfreetype.so.6; do
        echo "$resolved" | grep -q "$library => $dir/lib/$library" ||
            Fail "$arch: $library is not taken from the game's lib/: $(echo "$resolved" | grep "$library")"
    done
    echo "$resolved" | grep -q "not found" && Fail "$arch: unresolved libraries: $(echo "$resolved" | grep 'not found')"
    outside=$(echo "$resolved" | grep '=>' | grep -v "=> $dir/lib/" |
        grep -Ev '^\s*(libc|libm|libdl|libpthread|librt)\.so\.[0-9]+ =>')
    [ -z "$outside" ] || Fail "$arch: libraries from outside the game folder: $outside"
    [ -e "$dir/lib/libSDL2-2.0.so.0" ] && Fail "$arch: SDL2 is bundled; it belongs to the device"
done

# A new version unzipped over an older one that the player has used: the
# game's files are the new ones, the player's colours are kept.
printf 'the player\047s colours\n' >"$folder/Quorvel/settings.set"
cp "$folder/Quorvel/settings.set" "$work/kept.set"
echo "an older maze" >"$folder/Quorvel/lvl3.qlv"
unzip -q -o "$PORTS_ZIP" -d "$ports" || Fail "the package cannot be unzipped over an older version"
cmp -s "$folder/Quorvel/settings.set" "$work/kept.set" || Fail "unzipping over an older version changed the settings"
unzip -p "$PORTS_ZIP" quorvel3d/Quorvel/lvl3.qlv | cmp -s - "$folder/Quorvel/lvl3.qlv" ||
    Fail "unzipping over an older version left an old maze"

echo "package: $failures failures"
[ "$failures" -eq 0 ]
