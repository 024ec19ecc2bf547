#!/bin/bash
# The README and docs/ as a newcomer follows them:
#   - every link between them leads to a file that exists, and to a heading
#     of it where the link names one;
#   - every `make TARGET` they name is a rule of the Makefile;
#   - the packages a bare Debian needs first are packages apt knows;
#   - the level files shown in docs/levels.md (each a fenced block after a
#     line "<!-- NAME -->", taken as it stands in the raw file, as a reader
#     copies it) load: quorvel-level check finds no error in example.qlv, and
#     each "$ quorvel-level ..." example of a fenced block, run as written in
#     a copy of the game folder, ends as documented and prints what is shown
#     below it in its block.
# Usage: bash tests/e2e/docs.sh <game folder>   (for example build/game)
set -u

GAME_SOURCE=${1:?usage: docs.sh <game folder>}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/../lib/xgame.sh"

RequireTools convert
MakeWorkFolder quorvel-e2e-docs
PAGES=("$SOURCE/README.md" "$SOURCE"/docs/*.md)

# The anchor a heading gets on a forge: lower case, spaces as dashes, no
# punctuation.
Anchors() {
    sed -n 's/^#\{1,6\} //p' "$1" | tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}

links=0
for page in "${PAGES[@]}"; do
    while read -r link; do
        target=${link%%#*}
        anchor=""
        [ "$target" != "$link" ] && anchor=${link#*#}
        file=$(dirname "$page")/$target
        [ -n "$target" ] || file=$page  # a heading of the same page
        [ -e "$file" ] || fail "${page#"$SOURCE"/} links to $target, which does not exist"
        if [ -n "$anchor" ]; then
            Anchors "$file" | grep -qx -- "$anchor" || fail "${page#"$SOURCE"/} links to $link: $target has no heading for #$anchor"
        fi
        links=$((links + 1))
    done < <(grep -o '](\([^)]*\))' "$page" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*://')
done
[ "$links" -gt 10 ] || fail "only $links links found between the pages"
echo "ok: all $links links between README.md and docs/ lead to files and headings that exist"

rules=$(sed -n 's/^\([a-z][a-z-]*\):.*/\1/p' "$SOURCE/Makefile")
# The lines of the fenced blocks of the pages given.
Fenced() {
    awk '/^```/ {inside = !inside; next} inside' "$@"
}
named=$( (grep -ohE '`make [a-z][a-z-]*' "${PAGES[@]}"; Fenced "${PAGES[@]}" | grep -oE '^make [a-z][a-z-]*') |
    awk '{print $2}' | sort -u)
for target in $named; do
    grep -qx -- "$target" <<<"$rules" || fail "the docs name \"make $target\", which the Makefile has no rule for"
done
echo "ok: every make target the docs name is a rule: $(tr '\n' ' ' <<<"$named")"

first=$(grep -o 'apt-get install [a-z0-9 -]*' "$SOURCE/README.md" | head -n 1)
[ -n "$first" ] || fail "the README does not say what a bare Debian needs first"
for package in ${first#apt-get install }; do
    apt-cache show "$package" >/dev/null 2>&1 || fail "the README's \"$first\" names $package, which apt does not know"
done
echo "ok: apt knows the packages of the README's \"$first\""

# The level files of docs/levels.md, each written as its name says.
LEVELS="$SOURCE/docs/levels.md"
CopyGame "$GAME_SOURCE"
cd "$WORK/game" || exit 1
awk '/^<!-- [a-z]+\.qlv -->$/ {name = $2; next}
     name && !inside && /^```/ {inside = 1; next}
     inside && /^```/ {inside = 0; name = ""; next}
     inside {print > name; next}
     name && NF {name = ""}' "$LEVELS"
[ -f example.qlv ] && [ -f tall.qlv ] || fail "docs/levels.md shows no example.qlv and tall.qlv"
./quorvel-level check example.qlv >"$WORK/check.txt" 2>&1 ||
    fail "the documented example.qlv does not load: $(cat "$WORK/check.txt")"
echo "ok: the documented example.qlv loads: $(cat "$WORK/check.txt")"

# Each "$ quorvel-level ..." line of docs/levels.md, run here, and the lines
# below it up to the next blank one: what it must print.
examples=0
while IFS= read -r command; do
    expected=$(Fenced "$LEVELS" | awk -v command="\$ $command" '
        $0 == command {inside = 1; next}
        inside && NF && !/^\$ / {print; next}
        inside {exit}')
    # shellcheck disable=SC2086
    got=$(./$command 2>&1)
    status=$?
    case "$command" in
        *" check "*tall.qlv*) [ "$status" -eq 1 ] || fail "\"$command\" ended with status $status, not 1 (an error in tall.qlv)" ;;
        *) [ "$status" -eq 0 ] || fail "\"$command\" ended with status $status: $got" ;;
    esac
    [ "$got" = "$expected" ] || {
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2
        fail "\"$command\" does not print what docs/levels.md shows"
    }
    examples=$((examples + 1))
done < <(Fenced "$LEVELS" | sed -n 's/^\$ //p')
[ "$examples" -ge 4 ] || fail "only $examples quorvel-level examples found in docs/levels.md"
[ "$(ImageSize view.bmp)" = 320x240 ] || fail "the documented render did not write a 320x240 view.bmp"
./quorvel-level check Quorvel/lvl0.qlv >/dev/null || fail "the documented \"new\" wrote a level check refuses"
echo "ok: all $examples quorvel-level examples of docs/levels.md run as written and print what is shown"
echo "PASS"
