#!/bin/bash
# make install as a player repeats it, from a build of its own (make game):
#   1. A level author's `quorvel-level new ... -o Quorvel/lvl0.qlv` (the
#      example of docs/levels.md) writes over the game folder's lvl0.qlv;
#      make install and make deb still ship the source tree's lvl0.qlv.
#   2. make install twice into the same place: both succeed, the second
#      changes nothing; its make uninstall (after 3.) leaves nothing, the
#      folders the first made included.
#   3. A DESTDIR install after a system one succeeds and leaves the system
#      one alone; make uninstall removes the DESTDIR tree whole and nothing
#      of the system install; the next make uninstall removes the system
#      install whole.
#   4. The installed quorvel-level, run from a folder with no game data,
#      draws the stats text and the compass from the installed data: its
#      frame is the one the build's tool draws in the game folder, and not
#      the one a tool with no data draws.
# Usage: bash tests/install/repeat.sh
set -u
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
source "$SOURCE/tests/lib/xgame.sh"
RequireTools cmake make dpkg-deb cmp
MakeWorkFolder quorvel-repeat
unset QUORVEL_INSTALL_RECORD DESTDIR
BUILD="$WORK/build"
SYSTEM="$WORK/system"  # the prefix of the "system" install (no DESTDIR)
DATA=share/games/quorvel/Quorvel

# Runs make with the words given, for this test's build; fails with its log.
Make() {
    make -C "$SOURCE" --no-print-directory BUILD="$BUILD" JOBS="${JOBS:-$(nproc)}" "$@" >"$WORK/make.log" 2>&1 ||
        { tail -n 30 "$WORK/make.log" >&2; fail "make $* failed"; }
}

# Every file and folder below $1 with its type, mode and contents.
Manifest() {
    (cd "$1" && find . -printf '%y %m %p %l\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

# --- 1. the source tree's data, whatever the game folder holds ------------
Make game
(cd "$BUILD/game" && ./quorvel-level new 21 15 --seed 7 -o Quorvel/lvl0.qlv >/dev/null) ||
    fail "quorvel-level new could not write the game folder's lvl0.qlv"
! cmp -s "$BUILD/game/Quorvel/lvl0.qlv" "$SOURCE/data/levels/lvl0.qlv" || fail "the author's level is the shipped one"
Make install PREFIX="$SYSTEM"
cmp "$SYSTEM/$DATA/lvl0.qlv" "$SOURCE/data/levels/lvl0.qlv" >&2 || fail "make install shipped the game folder's lvl0.qlv"
for level in "$SOURCE"/data/levels/*.qlv; do
    cmp -s "$level" "$SYSTEM/$DATA/${level##*/}" || fail "the installed ${level##*/} is not the source tree's"
done
Make deb
DEB=$(ls "$BUILD"/quorvel_*.deb 2>/dev/null | head -n 1)
[ -n "$DEB" ] || fail "make deb made no package"
dpkg-deb --fsys-tarfile "$DEB" | tar -xO "./usr/$DATA/lvl0.qlv" >"$WORK/deb-lvl0.qlv" || fail "the package has no lvl0.qlv"
cmp "$WORK/deb-lvl0.qlv" "$SOURCE/data/levels/lvl0.qlv" >&2 || fail "make deb shipped the game folder's lvl0.qlv"
echo "ok: with the game folder's lvl0.qlv written over, make install and make deb ship the source tree's levels"

# --- 4. the installed level tool, run from elsewhere -----------------------
mkdir -p "$WORK/elsewhere" "$WORK/lonely"
cp "$SOURCE/data/levels/lvl1.qlv" "$WORK/elsewhere/level.qlv"
(cd "$WORK/elsewhere" && "$SYSTEM/games/quorvel-level" render level.qlv --stats -o installed.bmp) >"$WORK/render.txt" 2>&1 ||
    { cat "$WORK/render.txt" >&2; fail "the installed quorvel-level render failed"; }
! grep -q 'drawn without' "$WORK/render.txt" || fail "the installed tool found no game data: $(cat "$WORK/render.txt")"
(cd "$BUILD/game" && ./quorvel-level render "$WORK/elsewhere/level.qlv" --stats -o "$WORK/built.bmp") >/dev/null 2>&1 ||
    fail "the build's quorvel-level render failed"
cp "$BUILD/game/quorvel-level" "$WORK/lonely/"
(cd "$WORK/lonely" && ./quorvel-level render "$WORK/elsewhere/level.qlv" --stats -o bare.bmp) >"$WORK/lonely.txt" 2>&1
grep -q 'drawn without text or compass arrow' "$WORK/lonely.txt" || fail "a tool with no data did not say so: $(cat "$WORK/lonely.txt")"
cmp -s "$WORK/elsewhere/installed.bmp" "$WORK/built.bmp" ||
    fail "the installed tool's frame differs from the one drawn in the game folder"
! cmp -s "$WORK/elsewhere/installed.bmp" "$WORK/lonely/bare.bmp" || fail "the installed tool drew no text or compass"
echo "ok: the installed quorvel-level render, run from another folder, draws the text and compass of the installed data"

# --- 2. twice into the same place -----------------------------------------
Manifest "$SYSTEM" >"$WORK/first.txt"
Make install PREFIX="$SYSTEM"
Manifest "$SYSTEM" >"$WORK/second.txt"
diff "$WORK/first.txt" "$WORK/second.txt" >&2 || fail "a second make install changed the install"
echo "ok: a second make install into the same place succeeds and changes nothing"

# --- 3. a DESTDIR install after the system one -----------------------------
Make install PREFIX=/usr/local DESTDIR="$WORK/stage"
[ -x "$WORK/stage/usr/local/games/quorvel" ] && [ -f "$WORK/stage/usr/local/$DATA/lvl0.qlv" ] ||
    fail "the DESTDIR install put no game in $WORK/stage"
Manifest "$SYSTEM" >"$WORK/after-stage.txt"
diff "$WORK/first.txt" "$WORK/after-stage.txt" >&2 || fail "the DESTDIR install changed the system install"
Make uninstall
[ ! -e "$WORK/stage" ] || fail "make uninstall left of the DESTDIR install: $(cd "$WORK/stage" && find . | head -n 10 | tr '\n' ' ')"
Manifest "$SYSTEM" >"$WORK/after-uninstall.txt"
diff "$WORK/first.txt" "$WORK/after-uninstall.txt" >&2 || fail "make uninstall of the DESTDIR install touched the system install"
echo "ok: a DESTDIR install after a system one succeeds; make uninstall takes it whole and leaves the system one"

# --- 2 again: the system install, installed twice, is the next to go --------
Make uninstall
[ ! -e "$SYSTEM" ] || fail "the second make uninstall left of the system install: $(cd "$SYSTEM" && find . | head -n 10 | tr '\n' ' ')"
[ ! -e "$BUILD/installed.txt" ] || fail "a record is left after both installs were removed: $(head -n 2 "$BUILD/installed.txt")"
echo "ok: the next make uninstall removes the system install, installed twice, whole: not even the folders the first install made are left"
echo "PASS"
