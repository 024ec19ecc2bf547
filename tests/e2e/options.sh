#!/bin/bash
# The programs' command lines, run in the built game folder as a developer
# runs them: with a display there (a private Xvfb), so that starting the game
# by mistake would show:
#   - ./quorvel --help and -h print the short help on standard output and end
#     with status 0, opening no window and writing no settings;
#   - ./quorvel --version and ./quorvel-level --version name one version, the
#     one the manual pages carry;
#   - any other argument is refused with one line and status 2.
# Usage: bash tests/e2e/options.sh <game folder>   (for example build/game)
set -u

GAME_SOURCE=${1:?usage: options.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
source "$(dirname "$0")/../lib/xgame.sh"

RequireTools Xvfb xdotool
MakeWorkFolder quorvel-e2e-options
StartXvfb 141 190
CopyGame "$GAME_SOURCE"
rm -f "$WORK/game/Quorvel/settings.set"
cd "$WORK/game" || exit 1

# Runs the command line in the game folder, at most 10 s; sets OUT, ERR, STATUS.
Run() {
    timeout 10 "$@" >"$WORK/out.txt" 2>"$WORK/err.txt"
    STATUS=$?
    OUT=$(cat "$WORK/out.txt")
    ERR=$(cat "$WORK/err.txt")
    [ "$STATUS" -ne 124 ] || fail "$* was still running after 10 s (did it start the game?)"
}

for option in --help -h; do
    Run ./quorvel "$option"
    [ "$STATUS" -eq 0 ] || fail "./quorvel $option ended with status $STATUS"
    [ "$(head -n 1 <<<"$OUT")" = "Usage: quorvel [--help | --version]" ] || fail "./quorvel $option printed: $OUT"
    grep -q "man 6 quorvel" <<<"$OUT" || fail "./quorvel $option does not say where the keys are listed"
    [ -z "$ERR" ] || fail "./quorvel $option wrote on standard error: $ERR"
done
[ -z "$(xdotool search --name "$WINDOW_NAME" 2>/dev/null)" ] || fail "./quorvel --help opened a window"
[ ! -e Quorvel/settings.set ] || fail "./quorvel --help started the game: it wrote the settings"
echo "ok: ./quorvel --help and -h print the help and start nothing"

Run ./quorvel --version
version=$OUT
[ "$STATUS" -eq 0 ] && grep -qxE 'Quorvel! 3D [0-9]+\.[0-9]+\.[0-9]+' <<<"$version" ||
    fail "./quorvel --version printed \"$version\" with status $STATUS"
Run ./quorvel-level --version
[ "$STATUS" -eq 0 ] && [ "$OUT" = "quorvel-level (Quorvel! 3D) ${version#Quorvel! 3D }" ] ||
    fail "./quorvel-level --version printed \"$OUT\" (status $STATUS), the game \"$version\""
page=$(zcat "$GAME_SOURCE/../dist/quorvel.6.gz" 2>/dev/null | sed -n 's/^\.TH .*"\(Quorvel! 3D [^"]*\)".*/\1/p')
[ "$page" = "$version" ] || fail "the manual page is of \"$page\", the game says \"$version\""
echo "ok: one version: $version (the game, the level tool, the manual page)"

for wrong in --fullscreen -x "--help extra" level.qlv; do
    # shellcheck disable=SC2086
    Run ./quorvel $wrong
    [ "$STATUS" -eq 2 ] || fail "./quorvel $wrong ended with status $STATUS, not 2"
    [ "$(wc -l <"$WORK/err.txt")" -eq 1 ] && grep -q "see quorvel --help" <<<"$ERR" ||
        fail "./quorvel $wrong said: $ERR"
    [ -z "$OUT" ] || fail "./quorvel $wrong wrote on standard output: $OUT"
done
echo "ok: other arguments are refused with one line and status 2"
echo "PASS"
