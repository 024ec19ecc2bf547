#!/bin/bash
# The Windows build as a Windows player gets it: the zip, unpacked, run under
# Wine in a private Xvfb with openbox, driven by keys as a player drives it,
# and held against the Linux build:
#   - every program and DLL in the zip is PE32+ x86-64 and imports only DLLs
#     the zip holds or Windows itself has (no C or C++ runtime DLL);
#     quorvel.exe answers --version as the Linux game does, and its version
#     resource says the same;
#   - the data folder is the Linux build's byte for byte (the pictures are
#     drawn at build time by the Windows asset tool, under Wine);
#   - quorvel-level.exe render of shipped levels writes the Linux tool's bytes;
#   - the game's window appears with the splash screen, the same frame as the
#     Linux game's, and F12 saves it as the same picture; a key goes on to
#     the menu, b to play, whose first frame is the Linux game's; F11 switches
#     to full screen and Alt+Return back; Escape at the menu quits with status 0;
#   - a colour raised in Settings and saved with b is in Quorvel\settings.set
#     (a stale temporary beside it removed, nothing left behind) and is shown
#     again by Settings at the next start;
#   - unpacked where the game folder cannot be written, the game runs in
#     %APPDATA%\Quorvel: it copies the data there and saves the settings
#     there, and writes nothing in its own folder; a new release's changed
#     level is copied again at the next start, a level of the player's kept.
# Usage: bash tests/windows/run.sh <Windows build folder> <Linux build folder>
set -u

WINDOWS_BUILD=$(cd "${1:?usage: run.sh <Windows build> <Linux build>}" && pwd) || exit 1
LINUX_BUILD=$(cd "${2:?usage: run.sh <Windows build> <Linux build>}" && pwd) || exit 1
ZIP=$WINDOWS_BUILD/quorvel3d-windows-x64.zip
source "$(dirname "$0")/../lib/xgame.sh"
FAIL_PREFIX="FAIL: windows: "

OnFail() {
    if [ -n "${QUORVEL_E2E_KEEP:-}" ]; then
        mkdir -p "$QUORVEL_E2E_KEEP" && cp "$WORK"/*.png "$QUORVEL_E2E_KEEP/" 2>/dev/null
    fi
}

RequireTools Xvfb xdotool xwd convert openbox wine unzip file x86_64-w64-mingw32-objdump
MakeWorkFolder quorvel-windows
export WINEPREFIX=$WINDOWS_BUILD/wine WINEDEBUG=-all
[ -e "$WINEPREFIX/.quorvel-ready" ] || fail "no Wine prefix in $WINEPREFIX (make windows makes it)"
[ -f "$ZIP" ] || fail "no zip $ZIP (make windows)"
# The player's folder of Windows programs' settings, in the Wine prefix.
APPDATA_UNIX=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
APPDATA_UNIX=$(winepath -u "$APPDATA_UNIX" 2>/dev/null) || fail "Wine does not name the APPDATA folder"
# %APPDATA%\Quorvel, which Windows finds whatever the case of its name; so
# does Wine, but it keeps the case of the name it was made with.
ClearPlayerFolder() {
    find "$APPDATA_UNIX" -maxdepth 1 -iname quorvel -exec rm -rf {} +
}
PlayerFolder() {
    PLAYER=$(find "$APPDATA_UNIX" -maxdepth 1 -iname quorvel | head -n 1)
    [ -n "$PLAYER" ] || fail "no folder %APPDATA%\\Quorvel"
}
ClearPlayerFolder

# Unpacks the zip as $WORK/$1/Quorvel 3D.
Unpack() {
    rm -rf "${WORK:?}/$1"
    mkdir -p "$WORK/$1"
    (cd "$WORK/$1" && unzip -q "$ZIP") || fail "cannot unpack $ZIP"
}

Differing() {
    "$CONVERT" "$1" "$2" -metric AE -compare -format "%[distortion]" info: | awk '{printf "%d", $1}'
}

ExpectSameFrame() {
    local what=$1 windows=$2 linux=$3 differ
    differ=$(Differing "$windows" "$linux")
    [ "$differ" -eq 0 ] || fail "$what: $differ pixels differ from the Linux game's"
    echo "ok: $what is the Linux game's frame"
}

# 1. The zip's programs and what they need.
Unpack zip
GAME="$WORK/zip/Quorvel 3D"
for f in quorvel.exe quorvel-level.exe SDL.dll SDL2.dll README.txt LICENSE.txt licences/SDL2.txt \
    licences/sdl12-compat.txt licences/FreeType-FTL.txt licences/LiberationSans.txt; do
    [ -f "$GAME/$f" ] || fail "the zip lacks $f"
done
SYSTEM_DLLS=" kernel32.dll user32.dll gdi32.dll advapi32.dll imm32.dll msvcrt.dll ole32.dll oleaut32.dll \
setupapi.dll shell32.dll version.dll winmm.dll "
for program in "$GAME"/*.exe "$GAME"/*.dll; do
    name=${program##*/}
    kind=$(file -b "$program")
    case $kind in "PE32+ executable"*"x86-64"*) ;; *) fail "$name is not a 64-bit Windows program: $kind" ;; esac
    for dll in $(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'); do
        case $SYSTEM_DLLS in *" $dll "*) continue ;; esac
        ls "$GAME" | tr 'A-Z' 'a-z' | grep -qxF "$dll" || fail "$name needs $dll, which neither Windows nor the zip has"
    done
done
echo "ok: every program is PE32+ x86-64 and needs only Windows' DLLs and the zip's"

# The version the game answers is the one in its properties (the resource).
answer=$(cd "$GAME" && wine ./quorvel.exe --version)
version=${answer#Quorvel! 3D }
[ "$answer" = "$("$LINUX_BUILD/game/quorvel" --version)" ] || fail "quorvel.exe --version says '$answer'"
[ "$(strings -el "$GAME/quorvel.exe" | grep -A1 -x ProductVersion | tail -n 1)" = "$version" ] ||
    fail "quorvel.exe's properties do not give the version $version"
echo "ok: quorvel.exe answers --version with $version, as its properties say"

for shipped in "$LINUX_BUILD"/shipped/Quorvel/*; do
    name=${shipped##*/}
    cmp -s "$shipped" "$GAME/Quorvel/$name" || fail "Quorvel\\$name is not the Linux build's"
done
[ "$(ls "$GAME/Quorvel" | wc -l)" -eq "$(ls "$LINUX_BUILD/shipped/Quorvel" | wc -l)" ] ||
    fail "the zip's data folder holds other files than the Linux build's: $(ls "$GAME/Quorvel" | tr '\n' ' ')"
echo "ok: the data folder is the Linux build's, byte for byte"

# 2. The level tool renders as the Linux tool does.
for level in lvl0 lvl12 lvl24; do
    (cd "$GAME" && wine ./quorvel-level.exe render "Quorvel/$level.qlv" -o "$level.bmp" --stats) \
        >"$WORK/tool.out" 2>&1 || fail "quorvel-level.exe render $level failed: $(cat "$WORK/tool.out")"
    (cd "$LINUX_BUILD/game" && ./quorvel-level render "Quorvel/$level.qlv" -o "$WORK/$level-linux.bmp" --stats) ||
        fail "the Linux quorvel-level render $level failed"
    cmp -s "$GAME/$level.bmp" "$WORK/$level-linux.bmp" || fail "render of $level.qlv differs from the Linux tool's"
    rm -f "$GAME/$level.bmp"
done
echo "ok: quorvel-level.exe render writes the Linux tool's bytes"

# 3. The games, side by side: the Linux one first, for its frames.
StartXvfb 141 190
StartWindowManager

# Starts the game of folder $1 (program $2) and waits for its splash screen.
StartGame() {
    LaunchIn "$1" "$2"
    WaitForWindow
    WaitForStartLine
    FindShownWindow
    FocusWindow
    ExpectScreen "the splash screen" ShowsPrompt
    sleep 0.3
}

CopyGame "$LINUX_BUILD/game"
OneLevel "$CORRIDOR_LEVEL"
StartGame "$WORK/game" ./quorvel
Shot "$WORK/splash-linux.png"
Key b
ExpectScreen "the Linux menu" IsMenu
Key b
ExpectScreen "the Linux play" IsPlay
sleep 0.3
Shot "$WORK/play-linux.png"
Key Return
ExpectScreen "the Linux menu again" IsMenu
Key Escape
ExpectExit "Escape at the Linux game's menu" 0

GAME_RUNNER=(wine)
printf '%s' "$CORRIDOR_LEVEL" >"$WORK/corridor.qlv"
rm -f "$GAME"/Quorvel/lvl*.qlv
cp "$WORK/corridor.qlv" "$GAME/Quorvel/lvl0.qlv"
START=$(date +%s%N)
StartGame "$GAME" ./quorvel.exe
echo "ok: the window and the splash screen after $((($(date +%s%N) - START) / 1000000)) ms under Wine"
[ "$(WindowGeometry | cut -d+ -f1)" = 960x720 ] || fail "the window is $(WindowGeometry), not 960x720"
Shot "$WORK/splash-windows.png"
ExpectSameFrame "the splash screen" "$WORK/splash-windows.png" "$WORK/splash-linux.png"
SETTINGS="$GAME/Quorvel/settings.set"
[ "$(cat "$SETTINGS" 2>/dev/null)" = "$(printf '108\n0\n2\n185\n0\n3')" ] ||
    fail "start-up did not write the default settings in Quorvel\\settings.set"

xdotool key F12
for _ in $(seq 1 50); do [ -s "$GAME/quorvel-shot-001.bmp" ] && break; sleep 0.1; done
[ -s "$GAME/quorvel-shot-001.bmp" ] || fail "F12 saved no quorvel-shot-001.bmp in the game folder"
"$CONVERT" "$GAME/quorvel-shot-001.bmp" "$WORK/shot-windows.png"
ExpectSameFrame "F12's screenshot" "$WORK/shot-windows.png" "$WORK/splash-linux.png"

Key b
ExpectScreen "the menu" IsMenu
Key b
ExpectScreen "play" IsPlay
sleep 0.3
Shot "$WORK/play-windows.png"
ExpectSameFrame "the first frame of play" "$WORK/play-windows.png" "$WORK/play-linux.png"

xdotool key F11
AwaitGeometry 1280x1024 || fail "F11 did not make the window full screen: $(WindowGeometry)"
xdotool key alt+Return
AwaitGeometry 960x720 || fail "Alt+Return did not bring the window back: $(WindowGeometry)"
PlayerFolder
[ "$(cat "$PLAYER/desktop.conf" 2>/dev/null)" = "fullscreen=0" ] ||
    fail "the full screen choice is not kept in %APPDATA%\\Quorvel\\desktop.conf"
echo "ok: F11 switched to full screen, Alt+Return back, kept in %APPDATA%\\Quorvel\\desktop.conf"

# 4. Settings: Right held raises wall 1 red, b saves it; Escape quits.
FocusWindow
Key Return
ExpectScreen "the menu after play" IsMenu
Key Down
Key b
Capture "$WORK/settings.png" -sample 320x240\!
[ "$(PixelAt "$WORK/settings.png" 310 55)" = "108,0,2" ] || fail "Settings does not show the wall 1 swatch in 108, 0, 2"
# A temporary that a run killed while saving left behind, a minute old:
# the next save removes it.
printf '1\n' >"$GAME/Quorvel/.settings.set.new-Ab12Cd"
touch -d '-1 min' "$GAME/Quorvel/.settings.set.new-Ab12Cd"
xdotool keydown Right
sleep 1
xdotool keyup Right
sleep 0.25
Key b
saved=$(head -n 1 "$SETTINGS")
[ "$saved" -gt 108 ] && [ "$saved" -le 255 ] || fail "wall 1 red saved as $saved, expected above 108"
leftover=$(ls -A "$GAME/Quorvel" | grep '^\.')
[ -z "$leftover" ] || fail "saving left files behind in Quorvel\\: $leftover"
echo "ok: Settings saved wall 1 red as $saved in Quorvel\\settings.set"
Key Escape
ExpectExit "Escape at the menu" 0

StartGame "$GAME" ./quorvel.exe
Key b
ExpectScreen "the menu at the next start" IsMenu
Key Down
Key b
Capture "$WORK/settings-again.png" -sample 320x240\!
[ "$(PixelAt "$WORK/settings-again.png" 310 55)" = "$saved,0,2" ] ||
    fail "Settings at the next start shows $(PixelAt "$WORK/settings-again.png" 310 55), not the saved $saved,0,2"
echo "ok: the next start shows the saved colour"
Key y
ExpectScreen "the menu" IsMenu
Key Escape
ExpectExit "Escape at the menu" 0
[ ! -s "$WORK/stderr.txt" ] || [ "$(grep -vc '^Gamepad: ' "$WORK/stderr.txt")" -eq 0 ] ||
    fail "the game said: $(cat "$WORK/stderr.txt")"

# 5. A game folder that cannot be written: the player's own in %APPDATA%.
Unpack readonly
LOCKED="$WORK/readonly/Quorvel 3D"
if [ "$(id -u)" -eq 0 ]; then
    # root writes anywhere: the folder is mounted read-only for the game
    # alone. Wine's server opens the files, so this prefix's server is ended
    # first, and the game starts its own in the game's mounts.
    wineserver -k 2>/dev/null
    wineserver -w
    GAME_RUNNER=(unshare --mount --propagation private sh -c \
        'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && cd "$1" && shift && exec wine "$@"' \
        sh "$LOCKED")
else
    chmod -R a-w "$LOCKED"
fi
ClearPlayerFolder
StartGame "$LOCKED" ./quorvel.exe
PlayerFolder
[ "$(cat "$PLAYER/Quorvel/settings.set" 2>/dev/null)" = "$(printf '108\n0\n2\n185\n0\n3')" ] ||
    fail "the game did not keep its settings in %APPDATA%\\Quorvel\\Quorvel\\settings.set"
for shipped in "$LOCKED"/Quorvel/*; do
    cmp -s "$shipped" "$PLAYER/Quorvel/${shipped##*/}" || fail "${shipped##*/} was not copied to %APPDATA%\\Quorvel"
done
Key b
ExpectScreen "the menu from %APPDATA%" IsMenu
Key Down
Key b
xdotool keydown Right
sleep 0.5
xdotool keyup Right
sleep 0.25
Key b
Key Escape
ExpectExit "Escape at the menu, run in %APPDATA%" 0
[ "$(head -n 1 "$PLAYER/Quorvel/settings.set")" -gt 108 ] || fail "Settings saved nothing in %APPDATA%\\Quorvel"
[ ! -e "$LOCKED/Quorvel/settings.set" ] || fail "the game wrote settings.set into its read-only folder"
echo "ok: a read-only game folder: the game ran in %APPDATA%\\Quorvel and saved its settings there"

# A new release in the same folder changes level 3; the player has put a
# level 5 of their own: the next start copies the new level 3 and keeps theirs.
chmod -R u+w "$WORK/readonly"
printf '%s' "$CORRIDOR_LEVEL" >"$LOCKED/Quorvel/lvl3.qlv"
printf '9\n3\n0\n2\n2\n7\n2\nXXXXXXXXX\nX0000000X\nXXXXXXXXX\n' >"$PLAYER/Quorvel/lvl5.qlv"
cp "$PLAYER/Quorvel/lvl5.qlv" "$WORK/own-lvl5.qlv"
[ "$(id -u)" -eq 0 ] || chmod -R a-w "$LOCKED"
StartGame "$LOCKED" ./quorvel.exe
Key Escape
ExpectExit "Escape at the splash screen, run in %APPDATA%" 0
cmp -s "$LOCKED/Quorvel/lvl3.qlv" "$PLAYER/Quorvel/lvl3.qlv" || fail "the new release's lvl3.qlv was not copied"
cmp -s "$WORK/own-lvl5.qlv" "$PLAYER/Quorvel/lvl5.qlv" || fail "the player's own lvl5.qlv was replaced"
chmod -R u+w "$WORK/readonly"
echo "ok: a new release's level is copied to %APPDATA%\\Quorvel, the player's own level kept"
ClearPlayerFolder
echo "PASS"
