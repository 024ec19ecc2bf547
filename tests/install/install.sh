#!/bin/bash
# The installed game, started as a player starts it, in a real window under a
# private Xvfb server:
#   1. make install's files in a temporary DESTDIR, made read-only; HOME and
#      XDG_DATA_HOME in a temporary folder. The launcher makes the player's
#      game folder, whose font resolves to the system's although the staged
#      tree's own link leads into the tree; a colour changed and saved in
#      Settings is kept by the next start; the player's own lvl3.qlv is the
#      level played, not the shipped one; the installed files are unchanged;
#      --version names the game's version. Then make uninstall's script
#      removes everything the install put, the DESTDIR itself included, and
#      leaves the player's game folder.
#   2. The Debian package, built with cpack; lintian -I --pedantic shows no
#      tag at all (hardening, stripping: the spelling of the Info text is
#      overridden, with the reason), its version is the game's; unpacked
#      with dpkg -x into another read-only root. Its launcher, run for the
#      same player (XDG_DATA_HOME unset now), keeps their settings and level
#      and links their game folder to the package's data; the colour round
#      trip works again.
#   3. The desktop entry, the AppStream metainfo (appstreamcli validate
#      --pedantic clean; the MIT licence; no web or mail address, as the game
#      has none yet), the icons and the manual page, as installed.
# Usage: bash tests/install/install.sh <build folder>
set -u

BUILD=$(cd "${1:?usage: install.sh <build folder>}" && pwd) || exit 1
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
source "$SOURCE/tests/lib/xgame.sh"

RequireTools Xvfb xdotool xwd convert cpack dpkg-deb lintian desktop-file-validate appstreamcli man
MakeWorkFolder quorvel-install
# The read-only trees must be writable again before they can be removed.
OnCleanup() {
    chmod -R u+w "$WORK" 2>/dev/null
}
StartXvfb 191 240

# The player: the make install runs name their data folder in XDG_DATA_HOME,
# the package's runs leave it to the default below HOME, the same folder.
PLAYER_HOME="$WORK/home"
PLAYER_DATA="$PLAYER_HOME/.local/share"
FOLDER="$PLAYER_DATA/quorvel"
mkdir -p "$PLAYER_HOME"

# A level that is won where it starts: the start lies in the goal cell.
OWN_LEVEL=$(printf '5\n5\n0\n3\n3\n3\n3\nXXXXX\nX000X\nX000X\nX000X\nXXXXX\n')

# Checks that the installed font $2 of the root $1 is a relative link that,
# installed at /, names this machine's Liberation Sans (the package's one
# dependency that is not a library). Inside the staged root it leads nowhere;
# the launcher links the player's folder to the system's copy instead.
CheckFontLink() {
    local root=$1 link=$2 inside
    [ -L "$link" ] || fail "the installed font $link is not a link to the system's font"
    case "$(readlink "$link")" in /*) fail "the font link $link is absolute: $(readlink "$link")" ;; esac
    inside=$(cd "$(dirname "$link")" && realpath -m "$(readlink "$link")")
    case "$inside" in "$root"/*) ;; *) fail "the font link $link leads out of its root: $inside" ;; esac
    [ -f "${inside#"$root"}" ] || fail "the font link $link names ${inside#"$root"}, which this machine lacks"
}

# The player's game folder has a font that opens, and the game did not say
# otherwise.
ExpectFontFound() {
    [ -f "$FOLDER/Quorvel/arial.ttf" ] || fail "$1: the player's Quorvel/arial.ttf leads nowhere ($(readlink "$FOLDER/Quorvel/arial.ttf"))"
    ! grep -q "cannot use the font" "$WORK/stderr.txt" || fail "$1: the game found no font: $(cat "$WORK/stderr.txt")"
}

# Every file below $1 with its type, mode and contents.
Manifest() {
    (cd "$1" && find . -printf '%y %m %p %l\n' | sort &&
        find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

# Starts the launcher $1 for the player in the background, from the player's
# home; any further arguments (NAME=value, -u NAME) go to env before it.
LaunchInstalled() {
    local launcher=$1
    shift
    LaunchIn "$PLAYER_HOME" "$launcher" "$@" HOME="$PLAYER_HOME"
    WaitForWindow
    WaitForStartLine
    FocusWindow
    sleep 0.3
}

# Captures the window into $WORK/$1.png; "r,g,b" of screen pixel ($2, $3).
ScreenPixel() {
    Capture "$WORK/$1.png"
    local width scale
    width=$("$CONVERT" "$WORK/$1.png" -format "%w" info:)
    scale=$((width / 320))
    [ "$scale" -ge 1 ] || fail "the window is only $width pixels wide"
    PixelAt "$WORK/$1.png" $(($2 * scale + scale / 2)) $(($3 * scale + scale / 2))
}

# The wall 1 swatch of the Settings screen, reached from the splash screen.
SettingsSwatch() {
    Key b
    Key Down
    Key b
    ScreenPixel "$1" 310 55
}

# Starts launcher $1 (with environment $2...), raises wall 1 red in Settings
# and saves it, quits; starts again and expects the Settings swatch in the
# saved colour. Leaves the game running at the Settings screen.
ColourRoundTrip() {
    local launcher=$1 what=$2 before saved
    shift 2
    LaunchInstalled "$launcher" "$@"
    before=$(SettingsSwatch before)
    xdotool keydown Right
    sleep 0.6
    xdotool keyup Right
    sleep 0.25
    Key b
    saved=$(head -n 1 "$FOLDER/Quorvel/settings.set" 2>/dev/null)
    [ -n "$saved" ] && [ "$saved,0,2" != "$before" ] ||
        fail "$what: saving in Settings did not write a new colour to $FOLDER/Quorvel/settings.set (swatch was $before, file: ${saved:-none})"
    Key Escape
    ExpectExit "$what: Escape after saving" 0

    LaunchInstalled "$launcher" "$@"
    local again
    again=$(SettingsSwatch again)
    [ "$again" = "$saved,0,2" ] || fail "$what: after a new start the swatch is $again, expected the saved $saved,0,2"
    echo "ok: $what: the colour saved in Settings ($saved,0,2) is kept by the next start"
}

# --- 1. make install into a temporary DESTDIR ---------------------------
ROOT="$WORK/root"
RECORD="$WORK/install-record.txt"
export QUORVEL_INSTALL_RECORD="$RECORD"  # the build folder's own record stays the developer's
DESTDIR="$ROOT" cmake --install "$BUILD" --prefix /usr/local --strip >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log" >&2; fail "cmake --install into $ROOT failed"; }
LAUNCHER="$ROOT/usr/local/games/quorvel"
DATA="$ROOT/usr/local/share/games/quorvel/Quorvel"
[ -x "$LAUNCHER" ] || fail "no launcher at $LAUNCHER"
# Every data file the build made is installed (what the game itself writes,
# the settings and their temporary, stays out).
(cd "$BUILD/game/Quorvel" && ls | grep -vxE 'settings\.set(\.new)?') >"$WORK/built.txt"
(cd "$DATA" && ls) >"$WORK/installed.txt"
diff "$WORK/built.txt" "$WORK/installed.txt" >&2 || fail "the installed data differ from the build's game folder"
CheckFontLink "$ROOT" "$DATA/arial.ttf"
VERSION=$("$BUILD/game/quorvel" --version)
[ "$("$LAUNCHER" --version)" = "$VERSION" ] || fail "quorvel --version says \"$("$LAUNCHER" --version)\", the game \"$VERSION\""
echo "ok: the launcher's --version is the game's: $VERSION"
help=$(env HOME="$PLAYER_HOME" XDG_DATA_HOME="$PLAYER_DATA" "$LAUNCHER" --help) &&
    grep -qF "$FOLDER" <<<"$help" || fail "quorvel --help does not name the player's game folder $FOLDER: $help"
"$LAUNCHER" --fullscreen 2>/dev/null
[ $? -eq 2 ] || fail "quorvel with an unknown option did not end with status 2"
[ ! -e "$FOLDER" ] || fail "quorvel --help or a wrong option made the game folder"
echo "ok: quorvel --help names the game folder; an unknown option is refused"
# Of the shipped levels only lvl3.qlv stays, so that whatever number the game
# draws, it plays number 3.
find "$DATA" -name 'lvl*.qlv' ! -name lvl3.qlv -delete
chmod -R a-w "$ROOT"
Manifest "$ROOT" >"$WORK/root-before.txt"

ColourRoundTrip "$LAUNCHER" "make install" XDG_DATA_HOME="$PLAYER_DATA"
ExpectFontFound "make install"
Key y
Key Escape
ExpectExit "make install: Escape at the menu" 0

for f in "$DATA"/*; do
    [ "${f##*/}" = arial.ttf ] && continue  # the system's copy: ExpectFontFound
    [ "$(readlink "$FOLDER/Quorvel/${f##*/}")" = "$f" ] || fail "the game folder has no link to the installed ${f##*/}"
done
echo "ok: the game folder links to every installed data file, and its font to the system's"

# The player's own lvl3.qlv in place of the link: the game plays it, and
# wins at once.
rm "$FOLDER/Quorvel/lvl3.qlv"
printf '%s\n' "$OWN_LEVEL" >"$FOLDER/Quorvel/lvl3.qlv"
LaunchInstalled "$LAUNCHER" XDG_DATA_HOME="$PLAYER_DATA"
Key b
Key b
WaitForScreen IsWinScreen 30 || fail "Play did not show the win screen of the player's own lvl3.qlv (the shipped lvl3 does not start in its goal)"
CloseWindow
ExpectExit "closing the window on the win screen" 0
[ -f "$FOLDER/Quorvel/lvl3.qlv" ] && [ ! -L "$FOLDER/Quorvel/lvl3.qlv" ] &&
    [ "$(cat "$FOLDER/Quorvel/lvl3.qlv")" = "$OWN_LEVEL" ] || fail "the launcher changed the player's own lvl3.qlv"
echo "ok: the player's own lvl3.qlv is the one played"

Manifest "$ROOT" >"$WORK/root-after.txt"
diff "$WORK/root-before.txt" "$WORK/root-after.txt" >&2 || fail "the installed files changed while the game ran"
echo "ok: the installed files are unchanged"

# make uninstall on this install's record: nothing of the install is left,
# not even the DESTDIR it made; the player's folder stays.
chmod -R u+w "$ROOT"
Manifest "$FOLDER" >"$WORK/player-before.txt"
# Another program's entry, put in a shared folder after the install, stays.
OTHER="$ROOT/usr/local/share/applications/other.desktop"
echo "[Desktop Entry]" >"$OTHER"
make -C "$SOURCE" --no-print-directory uninstall INSTALL_RECORD="$RECORD" >"$WORK/uninstall.log" 2>&1 ||
    { cat "$WORK/uninstall.log" >&2; fail "make uninstall failed"; }
[ "$(cd "$ROOT" && find . -type f -o -type l)" = "./usr/local/share/applications/other.desktop" ] ||
    { cat "$WORK/uninstall.log" >&2; fail "make uninstall left or took: $(cd "$ROOT" && find . -type f -o -type l | head -n 20 | tr '\n' ' ')"; }
rm -r "${ROOT:?}"/usr/local/share/applications
make -C "$SOURCE" --no-print-directory uninstall INSTALL_RECORD="$RECORD" >/dev/null 2>&1 &&
    fail "a second make uninstall found a record"
[ ! -e "$ROOT" ] || rmdir -p "$ROOT/usr/local/share" 2>/dev/null
[ ! -e "$ROOT" ] || { cat "$WORK/uninstall.log" >&2; fail "make uninstall left: $(cd "$ROOT" && find . | head -n 20 | tr '\n' ' ')"; }
Manifest "$FOLDER" >"$WORK/player-after.txt"
diff "$WORK/player-before.txt" "$WORK/player-after.txt" >&2 || fail "make uninstall changed the player's game folder"
echo "ok: make uninstall removed all $(grep -c '^-- Removing' "$WORK/uninstall.log") files and folders of the install, kept another program's file and the player's game folder"

# --- 2. the Debian package ----------------------------------------------
(cd "$BUILD" && cpack -G DEB -B "$WORK/deb") >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
DEB=$(ls "$WORK"/deb/quorvel_*.deb 2>/dev/null | head -n 1)
[ -n "$DEB" ] || fail "cpack wrote no package"
lintian -I --pedantic --fail-on error,warning,info,pedantic "$DEB" >"$WORK/lintian.txt" 2>&1 ||
    { cat "$WORK/lintian.txt" >&2; fail "lintian -I --pedantic finds fault with $DEB"; }
! grep -qE '^[EWIPX]: ' "$WORK/lintian.txt" || { cat "$WORK/lintian.txt" >&2; fail "lintian -I --pedantic shows tags for $DEB"; }
echo "ok: lintian -I --pedantic shows no tag for ${DEB##*/} (hardened, stripped)"
[ "Quorvel! 3D $(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] ||
    fail "the package is of version $(dpkg-deb -f "$DEB" Version), the game says \"$VERSION\""
dpkg-deb -f "$DEB" Depends | grep -q 'libsdl' || fail "the package does not depend on SDL: $(dpkg-deb -f "$DEB" Depends)"
# Installed with apt on a system that has none of its packages yet (an empty
# dpkg status, simulated), it must bring sdl12-compat, not the old SDL 1.2.
: >"$WORK/empty-status"
apt-get -s -o Dir::State::status="$WORK/empty-status" install "$DEB" >"$WORK/apt-sim.txt" 2>&1 ||
    { cat "$WORK/apt-sim.txt" >&2; fail "apt cannot install the package on an empty system (are its lists there?)"; }
grep -q '^Inst libsdl1.2-compat-shim ' "$WORK/apt-sim.txt" && ! grep -q '^Inst libsdl1.2debian ' "$WORK/apt-sim.txt" ||
    fail "apt would install the package with the old SDL 1.2: $(grep '^Inst libsdl' "$WORK/apt-sim.txt" | tr '\n' ' ')"
echo "ok: apt installs the package with sdl12-compat"

DEB_ROOT="$WORK/deb-root"
dpkg -x "$DEB" "$DEB_ROOT" || fail "dpkg -x $DEB failed"
DATA="$DEB_ROOT/usr/share/games/quorvel/Quorvel"
CheckFontLink "$DEB_ROOT" "$DATA/arial.ttf"
chmod -R a-w "$DEB_ROOT"
Manifest "$DEB_ROOT" >"$WORK/deb-before.txt"

# The same player: what they saved with the other install stays theirs.
saved=$(cat "$FOLDER/Quorvel/settings.set")
LaunchInstalled "$DEB_ROOT/usr/games/quorvel" -u XDG_DATA_HOME
swatch=$(SettingsSwatch kept)
[ "$swatch" = "$(head -n 1 <<<"$saved"),0,2" ] || fail "the package's game shows the swatch $swatch, not the colour the player saved before"
Key y
Key Escape
ExpectExit "package: Escape at the menu" 0
[ "$(cat "$FOLDER/Quorvel/lvl3.qlv")" = "$OWN_LEVEL" ] || fail "the package's launcher changed the player's own lvl3.qlv"
for f in "$DATA"/*; do
    case "${f##*/}" in lvl3.qlv | arial.ttf) continue ;; esac
    [ "$(readlink "$FOLDER/Quorvel/${f##*/}")" = "$f" ] || fail "the game folder does not link to the package's ${f##*/}"
done
echo "ok: the package's launcher kept the player's files and linked the rest to its own data"

ColourRoundTrip "$DEB_ROOT/usr/games/quorvel" "package" -u XDG_DATA_HOME
ExpectFontFound "package"
Key y
Key Escape
ExpectExit "package: Escape at the menu" 0
Manifest "$DEB_ROOT" >"$WORK/deb-after.txt"
diff "$WORK/deb-before.txt" "$WORK/deb-after.txt" >&2 || fail "the package's files changed while the game ran"
echo "ok: the package's files are unchanged"

# --- 3. what the desktop reads ------------------------------------------
ENTRY=$(ls "$DEB_ROOT"/usr/share/applications/*.desktop)
desktop-file-validate "$ENTRY" || fail "desktop-file-validate rejects the desktop entry"
# validate-tree also finds the desktop entry the metainfo names.
appstreamcli validate-tree --no-net "$DEB_ROOT" >"$WORK/appstream.txt" 2>&1 ||
    { cat "$WORK/appstream.txt" >&2; fail "appstreamcli rejects the metainfo"; }
METAINFO=$(ls "$DEB_ROOT"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --pedantic --no-net "$METAINFO" >"$WORK/appstream.txt" 2>&1 ||
    { cat "$WORK/appstream.txt" >&2; fail "appstreamcli validate --pedantic rejects the metainfo"; }
grep -qE '^[EWIP]: ' "$WORK/appstream.txt" && { cat "$WORK/appstream.txt" >&2; fail "appstreamcli validate --pedantic has remarks"; }
# The game has no public home yet: no address that leads nowhere, no
# screenshot a software centre could not fetch, no mail address.
! grep -nE '<url|<screenshot|https?://|@' "$METAINFO" >&2 || fail "the metainfo names an address (above) the game does not have"
! dpkg-deb -f "$DEB" Maintainer Homepage | grep -qE '@|https?://' || fail "the package names an address: $(dpkg-deb -f "$DEB" Maintainer Homepage)"
grep -qF "<release version=\"$(dpkg-deb -f "$DEB" Version)\"" "$METAINFO" || fail "the metainfo's release is not the package's version"
grep -q '<project_license>MIT</project_license>' "$METAINFO" && grep -q '<content_rating' "$METAINFO" ||
    fail "the metainfo names no MIT licence or no content rating"
grep -q '^License: Expat$' "$DEB_ROOT/usr/share/doc/quorvel/copyright" || fail "the package's copyright file has no MIT (Expat) stanza"
echo "ok: the metainfo passes appstreamcli validate --pedantic, names the MIT licence and no address"
# The menu entry starts the launcher and shows the icon.
exec_line=$(sed -n 's/^Exec=//p' "$ENTRY")
[ -x "$DEB_ROOT/usr/games/$exec_line" ] || fail "the desktop entry runs \"$exec_line\", which is not in /usr/games"
icon_name=$(sed -n 's/^Icon=//p' "$ENTRY")
icons=0
for icon in "$DEB_ROOT"/usr/share/icons/hicolor/*/apps/"$icon_name".png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    [ "$(ImageSize "$icon")" = "$size" ] || fail "the icon in $size is $(ImageSize "$icon")"
    # The middle of the icon is the far wall, in wall 2's colour.
    half=$((${size%x*} / 2))
    [ "$(PixelAt "$icon" "$half" "$half")" = "185,0,3" ] || fail "the $size icon does not show the far wall in its middle"
    icons=$((icons + 1))
done
[ "$icons" -ge 5 ] || fail "only $icons icon sizes installed"
echo "ok: desktop entry and metainfo valid; $icons icon sizes"

# The manual page lists every key of the README's table.
page=$(MANWIDTH=200 man -l "$DEB_ROOT/usr/share/man/man6/quorvel.6.gz" 2>&1) || fail "man cannot show quorvel(6)"
keys=$(awk '/^## /{inside = ($0 == "## Keys"); next} inside && /^\| / && !/^\| key/' "$SOURCE/README.md" |
    awk -F'|' '{gsub(/^ +| +$/, "", $2); print $2}')
[ -n "$keys" ] || fail "no key table found in README.md"
while read -r key; do
    grep -qF -- "$key" <<<"$page" || fail "the manual page lacks the key \"$key\""
done <<<"$keys"
echo "ok: quorvel(6) lists the $(wc -l <<<"$keys") keys of the README"
echo "PASS"
