#!/bin/bash
# The installed game, started as a player starts it, in a real window under a
# private Xvfb server:
#   1. make install's files in a temporary DESTDIR, made read-only; HOME and
#      XDG_DATA_HOME in a temporary folder. The launcher makes the player's
#      game folder; a colour changed and saved in Settings is kept by the
#      next start; the player's own lvl3.qlv is the level played, not the
#      shipped one; the installed files are unchanged.
#   2. The Debian package, built with cpack and accepted by lintian, unpacked
#      with dpkg -x into another read-only root. Its launcher, run for the
#      same player (XDG_DATA_HOME unset now), keeps their settings and level
#      and links their game folder to the package's data; the colour round
#      trip works again.
#   3. The desktop entry, the AppStream metainfo, the icons and the manual
#      page, as installed.
# Usage: bash tests/install/install.sh <build folder>
set -u

BUILD=$(cd "${1:?usage: install.sh <build folder>}" && pwd) || exit 1
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
source "$SOURCE/tests/e2e/lib/xgame.sh"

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

# Gives the root $1 the package's one dependency that is not a library,
# Liberation Sans, where the installed font link expects it: a link to this
# machine's copy.
ProvideFont() {
    local root=$1 link=$2 inside
    [ -L "$link" ] || fail "the installed font $link is not a link to the system's font"
    inside=$(cd "$(dirname "$link")" && realpath -m "$(readlink "$link")")
    case "$inside" in "$root"/*) ;; *) fail "the font link $link leads out of its root: $inside" ;; esac
    [ -f "${inside#"$root"}" ] || fail "the font link $link names ${inside#"$root"}, which this machine lacks"
    mkdir -p "$(dirname "$inside")" && ln -s "${inside#"$root"}" "$inside" || fail "cannot provide the font in $root"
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
DESTDIR="$ROOT" cmake --install "$BUILD" --prefix /usr/local >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log" >&2; fail "cmake --install into $ROOT failed"; }
LAUNCHER="$ROOT/usr/local/games/quorvel"
DATA="$ROOT/usr/local/share/games/quorvel/Quorvel"
[ -x "$LAUNCHER" ] || fail "no launcher at $LAUNCHER"
# Every data file the build made is installed (what the game itself writes,
# the settings and their temporary, stays out).
(cd "$BUILD/game/Quorvel" && ls | grep -vxE 'settings\.set(\.new)?') >"$WORK/built.txt"
(cd "$DATA" && ls) >"$WORK/installed.txt"
diff "$WORK/built.txt" "$WORK/installed.txt" >&2 || fail "the installed data differ from the build's game folder"
ProvideFont "$ROOT" "$DATA/arial.ttf"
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
Key y
Key Escape
ExpectExit "make install: Escape at the menu" 0

for f in "$DATA"/*; do
    [ "$(readlink "$FOLDER/Quorvel/${f##*/}")" = "$f" ] || fail "the game folder has no link to the installed ${f##*/}"
done
echo "ok: the game folder links to every installed data file"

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

# --- 2. the Debian package ----------------------------------------------
(cd "$BUILD" && cpack -G DEB -B "$WORK/deb") >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
DEB=$(ls "$WORK"/deb/quorvel_*.deb 2>/dev/null | head -n 1)
[ -n "$DEB" ] || fail "cpack wrote no package"
lintian --fail-on error "$DEB" >"$WORK/lintian.txt" 2>&1 || { cat "$WORK/lintian.txt" >&2; fail "lintian rejects $DEB"; }
echo "ok: lintian accepts ${DEB##*/} ($(grep -c '^[EW]:' "$WORK/lintian.txt") errors and warnings)"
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
ProvideFont "$DEB_ROOT" "$DATA/arial.ttf"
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
    [ "${f##*/}" = lvl3.qlv ] && continue
    [ "$(readlink "$FOLDER/Quorvel/${f##*/}")" = "$f" ] || fail "the game folder does not link to the package's ${f##*/}"
done
echo "ok: the package's launcher kept the player's files and linked the rest to its own data"

ColourRoundTrip "$DEB_ROOT/usr/games/quorvel" "package" -u XDG_DATA_HOME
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
