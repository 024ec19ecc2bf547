#!/bin/bash
# The window as the desktop sees it, read with xprop from the real window
# under a private Xvfb server:
#   - its class (WM_CLASS) is the desktop entry's StartupWMClass, so that a
#     dock matches the window to the entry;
#   - its icon (_NET_WM_ICON) is the game's icon, pixel for pixel the picture
#     of the same size the build draws for the icon theme, with transparent
#     corners and the far wall in wall 2's colour in its middle.
# Usage: bash tests/e2e/window.sh <game folder>   (for example build/game)
set -u

GAME_SOURCE=${1:?usage: window.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/../lib/xgame.sh"

RequireTools Xvfb xdotool xprop convert
MakeWorkFolder quorvel-e2e-window
StartXvfb 141 190
CopyGame "$GAME_SOURCE"

ENTRY="$SOURCE/dist/org.quorvel.quorvel.desktop"
ICONS="$GAME_SOURCE/../dist/icons"  # drawn by the build beside the game folder

LaunchGame
WaitForWindow
WaitForStartLine

wanted=$(sed -n 's/^StartupWMClass=//p' "$ENTRY")
[ -n "$wanted" ] || fail "the desktop entry names no StartupWMClass"
class=$(xprop -id "$WINDOW" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$wanted\", \"$wanted\"" ] ||
    fail "the window's class is $class; the desktop entry expects $wanted"
echo "ok: the window's class is the desktop entry's StartupWMClass, $wanted"

# _NET_WM_ICON: width, height, then one ARGB number a pixel, row after row.
# (xprop ends that line without a newline.)
{ xprop -id "$WINDOW" -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON && echo; } | sed 's/^[^=]*=//' | tr ',' '\n' |
    tr -d ' ' | sed '/^$/d' >"$WORK/icon.txt"
[ -s "$WORK/icon.txt" ] && grep -qx '[0-9]*' "$WORK/icon.txt" || fail "the window has no icon: $(head -c 200 "$WORK/icon.txt")"
width=$(sed -n 1p "$WORK/icon.txt")
height=$(sed -n 2p "$WORK/icon.txt")
[ "$width" = "$height" ] && [ "$(wc -l <"$WORK/icon.txt")" -eq $((2 + width * height)) ] ||
    fail "the icon is ${width}x$height but holds $(($(wc -l <"$WORK/icon.txt") - 2)) pixels"
picture="$ICONS/quorvel-$width.png"
[ -f "$picture" ] || fail "the window's icon is ${width}x$height, a size the build draws no picture of ($picture)"
# The build's picture as the same ARGB numbers.
"$CONVERT" "$picture" -depth 8 RGBA:- | od -An -v -tu1 | tr -s ' ' '\n' | sed '/^$/d' |
    awk '{v[NR % 4] = $1} NR % 4 == 0 {printf "%.0f\n", v[0] * 16777216 + v[1] * 65536 + v[2] * 256 + v[3]}' \
        >"$WORK/picture.txt"
tail -n +3 "$WORK/icon.txt" >"$WORK/window-pixels.txt"
differing=$(paste -d' ' "$WORK/window-pixels.txt" "$WORK/picture.txt" | awk '$1 != $2' | wc -l)
[ "$differing" -eq 0 ] || fail "$differing pixels of the window's icon differ from $picture"
middle=$(sed -n "$((2 + width * (height / 2) + width / 2 + 1))p" "$WORK/icon.txt")
[ "$middle" = $((0xffb90003)) ] || fail "the icon's middle is $(printf '%08x' "$middle"), not the far wall 185,0,3"
[ "$(sed -n 3p "$WORK/icon.txt")" = 0 ] || fail "the icon's corner is not transparent"
echo "ok: the window's icon is the build's ${width}x$height picture, pixel for pixel"

Key Escape
ExpectExit "Escape at the splash screen" 0
echo "PASS"
