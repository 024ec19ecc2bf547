#!/bin/bash
# End-to-end check of the real program against files planted in its folders,
# in a real window under a private Xvfb server, driven by the keyboard:
#   1. links planted at the old temporary names (settings.set.new and
#      quorvel-shot-001.bmp.new, leading to a victim file): saving the
#      settings and F12 write neither through them nor over them;
#      a settings.set of three values keeps the defaults for the other three
#      (wall 2 drawn 185, 0, 3) with one line, and is left as it is until
#      saved; a 32-bit splash whose spare byte is 1 is drawn opaque; arrows
#      flagged as run-length coded at 24 bits, with pixels inside the
#      headers or with no palette, and a backdrop holding a JPEG are
#      refused, each in one line naming the cause;
#   2. a read-only settings.set is not replaced (one line, the game goes on),
#      a settings.set that is a link to /dev/full is written into and says
#      "No space left on device", and a replaced file keeps its mode;
#   3. a font that has lost its digits, and one whose letters are dot-sized,
#      are refused in one line each;
#   4. 50 rounds of kill -9 at random moments while the game saves its
#      settings over and over: settings.set is always six whole lines the
#      game wrote, the planted link and its victim are never touched, and
#      every temporary left behind is a plain file of the game's own, and
#      the next save, once they are stale, removes them.
# Usage: bash tests/e2e/planted_files.sh <game folder>   (for example build/game)
set -u

GAME_SOURCE=${1:?usage: planted_files.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
KILL_ROUNDS=${KILL_ROUNDS:-50}
HOSTILE="python3 $(dirname "$0")/../lib/hostile.py"
source "$(dirname "$0")/../lib/xgame.sh"

RequireTools Xvfb xdotool xwd convert python3
MakeWorkFolder quorvel-e2e-planted
StartXvfb 241 290

Q=$WORK/game/Quorvel
VICTIM=$WORK/victim.txt

ExpectError() {
    grep -qF "$1" "$WORK/stderr.txt" || fail "standard error does not say \"$1\""
}

# Fails unless standard error holds exactly $2 lines with $1.
ExpectLines() {
    local count
    count=$(grep -cF "$1" "$WORK/stderr.txt")
    [ "$count" -eq "$2" ] || fail "standard error has $count lines with \"$1\", expected $2"
}

Hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
    sleep 0.25
}

# "r,g,b" of screen pixel (x, y) in a 320 x 240 shot.
ScreenPixel() {
    PixelAt "$1" "$2" "$3"
}

# Starts the game in the copy and waits for its splash screen.
StartAtSplash() {
    LaunchGame
    WaitForWindow
    FindShownWindow
    WaitForStartLine
    FocusWindow
    sleep 0.5
}

# From the main menu (Play selected): Settings, Right held for $1 s, b saves.
SaveFromMenu() {
    Key Down
    Key b
    Hold Right "$1"
    Key b
}

# 1. Planted links, a short settings file and pictures that lie.
CopyGame "$GAME_SOURCE"
printf 'precious\n' >"$VICTIM"
printf '10\n20\n30\n' >"$Q/settings.set"
ln -s "$VICTIM" "$Q/settings.set.new"
ln -s "$VICTIM" "$WORK/game/quorvel-shot-001.bmp.new"
$HOSTILE spare32 "$GAME_SOURCE/Quorvel/splash.bmp" "$Q/splash.bmp" 1 || fail "cannot make the 32-bit splash"
$HOSTILE flag "$GAME_SOURCE/Quorvel/arrow5.bmp" "$Q/arrow5.bmp" 1 || fail "cannot make the flagged arrow"
$HOSTILE flag "$GAME_SOURCE/Quorvel/screenshot.bmp" "$Q/screenshot.bmp" 4 || fail "cannot make the JPEG backdrop"
$HOSTILE offset "$GAME_SOURCE/Quorvel/arrow6.bmp" "$Q/arrow6.bmp" 14 || fail "cannot make the arrow with offset 14"
$HOSTILE nopalette "$Q/arrow7.bmp" || fail "cannot make the arrow with no palette"
StartAtSplash
Shot "$WORK/splash.png" || fail "cannot capture the splash screen"
for point in "60 5" "160 120" "300 60"; do
    # shellcheck disable=SC2086
    drawn=$(ScreenPixel "$WORK/splash.png" $point)
    # shellcheck disable=SC2086
    picture=$(PixelAt "$GAME_SOURCE/Quorvel/splash.bmp" $point)
    [ "$drawn" = "$picture" ] || fail "the 32-bit splash with spare byte 1 is drawn $drawn at ($point), the picture is $picture"
done
echo "ok: a 32-bit splash whose spare byte is 1 is drawn opaque"
ExpectError "Quorvel/settings.set: values 4 to 6 are missing or not numbers; the default colours are used for those"
ExpectLines "settings.set" 1
ExpectError "Quorvel/arrow5.bmp: picture not loaded (8-bit run-length coding declared for a 24-bit picture)"
ExpectError "Quorvel/arrow6.bmp: picture not loaded (its pixels are said to start at byte 14, inside its 54 bytes of headers)"
ExpectError "Quorvel/arrow7.bmp: picture not loaded (an 8-bit picture with no palette)"
[ "$(printf '10\n20\n30\n')" = "$(cat "$Q/settings.set")" ] || fail "start-up rewrote the short settings file"
Key b
ExpectError "Quorvel/screenshot.bmp: picture not loaded (it holds a JPEG picture"
Key Down
Key b
Shot "$WORK/settings.png" || fail "cannot capture the Settings screen"
[ "$(ScreenPixel "$WORK/settings.png" 310 55)" = "10,20,30" ] ||
    fail "wall 1 is not 10, 20, 30 as the file says: $(ScreenPixel "$WORK/settings.png" 310 55)"
[ "$(ScreenPixel "$WORK/settings.png" 310 105)" = "185,0,3" ] ||
    fail "wall 2 is not the default 185, 0, 3: $(ScreenPixel "$WORK/settings.png" 310 105)"
echo "ok: three values in settings.set: wall 1 as given, wall 2 the default, one line, file left as it was"
Hold Right 0.3
Key b
GameRunning || fail "the game ended at the save"
first=$(head -n 1 "$Q/settings.set")
[ "$(tail -n +2 "$Q/settings.set")" = "$(printf '20\n30\n185\n0\n3')" ] && [ "$first" -gt 10 ] ||
    fail "the save wrote: $(cat "$Q/settings.set")"
xdotool key --window "$WINDOW" F12
AwaitLine "Screenshot saved: quorvel-shot-001.bmp" stderr || fail "F12 did not save quorvel-shot-001.bmp"
[ -f "$WORK/game/quorvel-shot-001.bmp" ] && [ ! -L "$WORK/game/quorvel-shot-001.bmp" ] ||
    fail "the screenshot is not a plain file"
[ "$(head -c 2 "$WORK/game/quorvel-shot-001.bmp")" = BM ] || fail "the screenshot is not a BMP picture"
[ "$(cat "$VICTIM")" = precious ] || fail "a planted link was written through: the victim holds $(head -c 40 "$VICTIM")"
[ -L "$Q/settings.set.new" ] && [ -L "$WORK/game/quorvel-shot-001.bmp.new" ] || fail "a planted link was removed"
[ -f "$Q/settings.set" ] && [ ! -L "$Q/settings.set" ] || fail "settings.set is no longer a plain file"
xdotool key --window "$WINDOW" Escape 2>/dev/null
ExpectExit "Escape at the menu" 0
echo "ok: links planted at settings.set.new and quorvel-shot-001.bmp.new: saved beside them, victim untouched"

# 2. A read-only settings file, a link to a full device, a file's mode.
CopyGame "$GAME_SOURCE"
printf '1\n2\n3\n4\n5\n6\n' >"$Q/settings.set"
chmod 0444 "$Q/settings.set"
StartAtSplash
Key b
SaveFromMenu 0.3
ExpectError "Quorvel/settings.set: could not save the wall colours (writing Quorvel/settings.set: the file is read-only); they stay in effect"
[ "$(cat "$Q/settings.set")" = "$(printf '1\n2\n3\n4\n5\n6')" ] && [ "$(stat -c %a "$Q/settings.set")" = 444 ] ||
    fail "the read-only settings file was changed: $(stat -c %a "$Q/settings.set") $(head -n 1 "$Q/settings.set")"
WaitForScreen IsMenu 30 || fail "the menu did not come back after the refused save"
echo "ok: a read-only settings.set is kept as it is, in one line, and the game goes on"
rm -f "$Q/settings.set"
ln -s /dev/full "$Q/settings.set"
SaveFromMenu 0.2
ExpectError "Quorvel/settings.set: could not save the wall colours (writing Quorvel/settings.set: No space left on device)"
[ "$(readlink "$Q/settings.set")" = /dev/full ] || fail "the link to /dev/full was replaced"
echo "ok: settings.set as a link to /dev/full: written into, \"No space left on device\", the link kept"
rm -f "$Q/settings.set"
printf '1\n2\n3\n4\n5\n6\n' >"$Q/settings.set"
chmod 0600 "$Q/settings.set"
SaveFromMenu 0.2
[ "$(stat -c %a "$Q/settings.set")" = 600 ] || fail "the saved settings file has mode $(stat -c %a "$Q/settings.set"), not 600"
[ "$(wc -l <"$Q/settings.set")" -eq 6 ] && [ "$(head -n 1 "$Q/settings.set")" != 1 ] || fail "the save did not write"
ExpectLines "settings.set" 2
xdotool key --window "$WINDOW" Escape 2>/dev/null
ExpectExit "Escape at the menu" 0
echo "ok: a replaced settings.set keeps its mode 600"

# 3. Damaged fonts.
for font in "nodigits||it cannot draw \"0123456789\"" "upem|16384|too small to read"; do
    CopyGame "$GAME_SOURCE"
    damage=${font%%|*}
    units=${font#*|}
    units=${units%%|*}
    # shellcheck disable=SC2086  # no units for nodigits
    $HOSTILE "$damage" "$GAME_SOURCE/Quorvel/arial.ttf" "$Q/arial.ttf" $units || fail "cannot make the font ($damage)"
    StartAtSplash
    ExpectError "Quorvel/arial.ttf: cannot use the font ("
    ExpectError "${font##*|}"
    ExpectLines "arial.ttf" 1
    Shot "$WORK/nofont.png" || fail "cannot capture the splash"
    [ "$(CountColour "$WORK/nofont.png" "rgb(255,255,255)" 320x40+0+195)" -eq 0 ] || fail "the prompt was drawn with the refused font"
    xdotool key --window "$WINDOW" Escape 2>/dev/null
    ExpectExit "Escape at the splash screen" 0
    echo "ok: font ($damage${units:+ $units}) refused in one line: ${font##*|}; no text drawn"
done

# 4. kill -9 during saves. Each round starts the game, leaves the splash and
# saves again and again (Settings, Right, b) until a kill at a random moment.
CopyGame "$GAME_SOURCE"
printf 'precious\n' >"$VICTIM"
ln -s "$VICTIM" "$Q/settings.set.new"
leftover=0
for round in $(seq 1 "$KILL_ROUNDS"); do
    LaunchGame
    WaitForWindow
    WaitForStartLine
    FocusWindow
    xdotool key b
    sleep 0.1
    (
        for _ in $(seq 1 40); do
            xdotool key Down key b keydown Right sleep 0.02 keyup Right key b 2>/dev/null
        done
    ) &
    keys=$!
    sleep "0.$((RANDOM % 8 + 1))"
    kill -9 "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
    kill "$keys" 2>/dev/null
    wait "$keys" 2>/dev/null
    # Only whole files the game wrote: six lines of numbers, the last five the defaults.
    grep -qvxE -- '-?[0-9]+' "$Q/settings.set" && fail "round $round: settings.set holds $(head -c 80 "$Q/settings.set" | od -c | head -n 3)"
    [ "$(wc -l <"$Q/settings.set")" -eq 6 ] && [ "$(tail -n +2 "$Q/settings.set")" = "$(printf '0\n2\n185\n0\n3')" ] ||
        fail "round $round: settings.set is not six whole lines: $(od -c "$Q/settings.set" | head -n 3)"
    [ -f "$Q/settings.set" ] && [ ! -L "$Q/settings.set" ] || fail "round $round: settings.set is not a plain file"
    [ "$(cat "$VICTIM")" = precious ] && [ -L "$Q/settings.set.new" ] || fail "round $round: the planted link was written through or removed"
    for temporary in "$Q"/.settings.set.new-*; do
        [ -e "$temporary" ] || [ -L "$temporary" ] || continue
        [ -f "$temporary" ] && [ ! -L "$temporary" ] || fail "round $round: $temporary is not a plain file"
    done
    # Temporaries a killed save left behind (the next save removes stale ones).
    if compgen -G "$Q/.settings.set.new-*" >/dev/null; then leftover=$((leftover + 1)); fi
done
saved=$(head -n 1 "$Q/settings.set")
[ "$saved" != 108 ] || fail "after $KILL_ROUNDS rounds wall 1 red is still 108: the saves did not happen"
# A save once they are stale (a few seconds old, no run holding them)
# removes the temporaries killed saves left, and one as a power cut leaves it.
printf '1\n2\n' >"$Q/.settings.set.new-Zz9Zz9"
touch -d '1 hour ago' "$Q/.settings.set.new-Zz9Zz9"
sleep 6
StartAtSplash
Key b
SaveFromMenu 0.1
xdotool key --window "$WINDOW" Escape 2>/dev/null
ExpectExit "Escape at the menu after the kills" 0
! compgen -G "$Q/.settings.set.new-*" >/dev/null || fail "stale temporaries were not removed: $(ls -a "$Q" | grep '^\.settings')"
[ "$(cat "$VICTIM")" = precious ] && [ -L "$Q/settings.set.new" ] || fail "the planted link was touched by the clean-up"
echo "ok: $KILL_ROUNDS rounds of kill -9 while saving: settings.set always six whole lines (wall 1 red now $saved), $leftover rounds left a temporary behind, the planted link never followed"

echo "PASS"
