#!/bin/sh
# Makes the ports package of both handheld builds, OUT_DIR/quorvel3d.zip, as
# a firmware's Ports menu and PortMaster take one:
#   Quorvel 3D.sh              the launch script
#   quorvel3d/port.json        what PortMaster lists (name, items, attributes)
#   quorvel3d/gameinfo.xml     the Ports menu's gamelist entry
#   quorvel3d/README.md        the controls and what the port needs
#   quorvel3d/screenshot.png   a frame of play, 640x480
#   quorvel3d/licenses/        the game's licence, the font's, and the
#                              copyright files of what the folder carries
#   quorvel3d/Quorvel/         the font, pictures and mazes
#   quorvel3d/aarch64/, armhf/ the game for each processor and its libraries
# The zip holds no settings file: unpacked over an older version it leaves
# the player's colours (quorvel3d/Quorvel/settings.set) as they are.
# It also writes OUT_DIR/ports/quorvel3d/, the layout of a pull request to
# the ports repository: port.json, README.md, screenshot.png, gameinfo.xml,
# "Quorvel 3D.sh" and the folder quorvel3d/.
#
# Usage: scripts/handheld/ports.sh OUT_DIR ARM64_BUILD ARMHF_BUILD
set -eu

mkdir -p "$1"
out=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
stage=$out/stage
folder=$stage/quorvel3d
zip=$out/quorvel3d.zip

rm -rf "$stage"
mkdir -p "$folder"
for build in "$@"; do
    [ -d "$build/handheld/quorvel3d" ] ||
        { echo "ports.sh: no packed handheld build in $build (make handheld)" >&2; exit 1; }
    cp -R "$build/handheld/quorvel3d/." "$folder/"
done
rm -f "$folder/Quorvel/settings.set"
cp "$here/launch.sh" "$stage/Quorvel 3D.sh"
chmod 755 "$stage/Quorvel 3D.sh"
# A frame of play, 640x480, taken from the real game (make screenshots).
cp "$top/docs/screenshots/play.png" "$folder/screenshot.png"

# The game's own licence, and the font's in full: Debian's fonts-liberation
# 1.07 is under the GNU GPL version 2 with a font exception, whose text its
# copyright file only points to.
cp "$top/LICENSE" "$folder/licenses/LICENSE.quorvel3d"
{
    echo "Quorvel/arial.ttf is Liberation Sans Regular, from Debian's fonts-liberation."
    echo "Its copyright and licence, as that package states them, and then the GNU"
    echo "General Public License version 2 they refer to."
    echo
    cat "$folder/licenses/fonts-liberation"
    echo
    cat /usr/share/common-licenses/GPL-2
} >"$folder/licenses/LICENSE.liberation-sans"

# The newest version of the C library any program or library of the package
# asks for: the oldest glibc it runs on.
min_glibc=$(find "$folder" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' sh {} \; -print |
    while IFS= read -r file; do readelf -V --wide "$file"; done |
    grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
[ -n "$min_glibc" ] || { echo "ports.sh: no glibc version found in the programs" >&2; exit 1; }

TITLE="Quorvel! 3D"
DESC="A first-person maze game: walk a ray-cast maze and find the goal, helped by a compass and a stored position."
# The porter's name as the ports repository lists it (make ports PORTER=...).
PORTER=${PORTER:-QuorvelTeam}

case $PORTER in
    *[!A-Za-z0-9_.\ -]*|"") echo "ports.sh: PORTER may hold letters, digits, spaces and . _ - only" >&2; exit 1 ;;
esac

# port.json as the repository's generator writes it (version 4).
cat >"$folder/port.json" <<JSON
{
  "version": 4,
  "name": "quorvel3d.zip",
  "items": [
    "Quorvel 3D.sh",
    "quorvel3d"
  ],
  "items_opt": [],
  "attr": {
    "title": "$TITLE",
    "porter": [
      "$PORTER"
    ],
    "desc": "$DESC",
    "desc_md": null,
    "inst": "Ready to run.",
    "inst_md": null,
    "genres": [
      "puzzle"
    ],
    "image": null,
    "rtr": true,
    "exp": false,
    "runtime": [],
    "store": [],
    "availability": "full",
    "reqs": [],
    "arch": [
      "aarch64",
      "armhf"
    ],
    "min_glibc": "$min_glibc"
  }
}
JSON

cat >"$folder/gameinfo.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<gameList>
  <game>
    <path>./Quorvel 3D.sh</path>
    <name>$TITLE</name>
    <desc>$DESC</desc>
    <developer>The Quorvel! 3D developers</developer>
    <publisher>The Quorvel! 3D developers</publisher>
    <genre>Puzzle</genre>
    <image>./quorvel3d/screenshot.png</image>
  </game>
</gameList>
XML

cat >"$folder/README.md" <<'MD'
## Notes

Quorvel! 3D, a first-person maze game made for 320x240 handhelds: walk a
ray-cast maze and find the goal, with a compass, a read-out of your position
and a position you can store and jump back to. Ready to run, for aarch64 and
armhf devices; SDL2 is the firmware's own (2.0.14 or newer), as is the C
library (glibc 2.30 or newer). The wall colours chosen in Settings are kept
in `quorvel3d/Quorvel/settings.set`; a new version unzipped over this one
leaves them as they are. The game's messages go to `quorvel3d/log.txt`.
The launch script starts PortMaster's gptokeyb for its exit hotkey only
(Select+Start on most devices); the game reads the pad itself.

Thanks to the Quorvel! 3D developers for making the game and publishing it
under the MIT licence, and to the makers of SDL and sdl12-compat, SDL_ttf,
FreeType, libpng, zlib and brotli, and Red Hat for the Liberation fonts, whose
work it stands on (their licences are in `quorvel3d/licenses/`).

## Controls

By the place of each button, whatever letter is printed on it:

| Button | In the menus | In play |
|--|--|--|
| D-pad or left stick | move the selection; hold left/right to change a colour | walk and turn |
| Right face button | select | show or hide the compass |
| Top face button | back; on the main menu, quit | run while held |
| Bottom face button | – | run while held |
| Left face button | – | show or hide the stats |
| Start | – | back to the menu |
| Select | – | a new maze |
| L1 / R1 | – | jump back to / store the position |

## Compile

On Debian 12, in the game's source folder: `make ports` (both programs are
built in a Debian 11 system of their own, so that they run on glibc 2.30).
MD

rm -f "$zip.tmp"
(cd "$stage" && zip -q -r -X "$zip.tmp" "Quorvel 3D.sh" quorvel3d)
mv "$zip.tmp" "$zip"

# The same port as a pull request to the ports repository takes it:
# ports/quorvel3d/ with the port's facts and the script beside the folder.
repo=$out/ports/quorvel3d
rm -rf "$out/ports"
mkdir -p "$repo"
cp -R "$folder" "$repo/quorvel3d"
for file in port.json README.md screenshot.png gameinfo.xml; do
    mv "$repo/quorvel3d/$file" "$repo/$file"
done
cp -p "$stage/Quorvel 3D.sh" "$repo/"
echo "$zip"
