#!/bin/sh
# Makes the ports package of both handheld builds, OUT_DIR/quorvel3d.zip, as
# a firmware's Ports menu and PortMaster take one:
#   Quorvel 3D.sh              the launch script
#   quorvel3d/port.json        what PortMaster lists (name, items, attributes)
#   quorvel3d/gameinfo.xml     the Ports menu's gamelist entry
#   quorvel3d/README.md        the controls and what the port needs
#   quorvel3d/screenshot.png   the game's own menu
#   quorvel3d/licenses/        the copyright files of what the folder carries
#   quorvel3d/Quorvel/         the font, pictures and mazes
#   quorvel3d/aarch64/, armhf/ the game for each processor and its libraries
# The zip holds no settings file: unpacked over an older version it leaves
# the player's colours (quorvel3d/Quorvel/settings.set) as they are.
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
cp "$top/docs/screenshots/menu.png" "$folder/screenshot.png"

TITLE="Quorvel! 3D"
DESC="A first-person maze game: walk a ray-cast maze and find the goal, helped by a compass and a stored position."

cat >"$folder/port.json" <<JSON
{
    "version": 2,
    "name": "quorvel3d.zip",
    "items": [
        "Quorvel 3D.sh",
        "quorvel3d"
    ],
    "items_opt": null,
    "attr": {
        "title": "$TITLE",
        "desc": "$DESC",
        "inst": "Ready to run. Unzip into the ports folder and start Quorvel 3D from the Ports menu.",
        "genres": [
            "puzzle"
        ],
        "porter": [
            "Quorvel! 3D developers"
        ],
        "image": {},
        "rtr": true,
        "runtime": null,
        "reqs": [],
        "arch": [
            "aarch64",
            "armhf"
        ]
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
    <genre>Puzzle</genre>
    <image>./quorvel3d/screenshot.png</image>
  </game>
</gameList>
XML

cat >"$folder/README.md" <<'MD'
## Notes

Quorvel! 3D, a first-person maze game for 320x240 handhelds. Ready to run:
the game for aarch64 and armhf devices, with SDL 1.2 (sdl12-compat), SDL_ttf
and FreeType beside it. SDL2 is the firmware's own (2.0.14 or newer), as is
the C library (glibc 2.30 or newer). The wall colours chosen in Settings are
kept in `quorvel3d/Quorvel/settings.set`; a new version unzipped over this
one leaves them as they are. The game's messages go to `quorvel3d/log.txt`.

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
MD

rm -f "$zip.tmp"
(cd "$stage" && zip -q -r -X "$zip.tmp" "Quorvel 3D.sh" quorvel3d)
mv "$zip.tmp" "$zip"
echo "$zip"
