#!/bin/sh
# Writes the manual page quorvel(6) on standard output. Its key table is the
# "## Keys" section of the README, turned into a tbl table, so the two never
# tell the player different things.
# Usage: sh dist/make-manpage.sh README.md VERSION
set -eu
readme=${1:?usage: make-manpage.sh README.md VERSION}
version=${2:?usage: make-manpage.sh README.md VERSION}

# roff text from a Markdown fragment: backslashes and dashes escaped, an en
# dash as \(en, `code` in bold, and no line starting with a control character.
roff() {
    sed -e 's/\\/\\e/g' -e 's/–/\\(en/g' -e 's/-/\\-/g' -e 's/`\([^`]*\)`/\\fB\1\\fR/g' -e "s/^\([.']\)/\\\\\&\1/"
}

keys=$(awk '
    /^## / { inside = ($0 == "## Keys"); next }
    inside' "$readme")
[ -n "$keys" ] || { echo "make-manpage: no \"## Keys\" section in $readme" >&2; exit 1; }

cat <<EOF
'\\" t
.TH QUORVEL 6 "" "Quorvel! 3D $version" "Games"
.SH NAME
quorvel \\- first\\-person 3D maze game
.SH SYNOPSIS
.B quorvel
.SH DESCRIPTION
You walk through a maze seen as a ray\\-cast wall view and look for the goal
cell, helped by an optional compass and a read\\-out of your position and view
angle. You can store a position and jump back to it, or ask for another maze
at any time; reaching the goal starts another random maze. The menu has Play,
Settings (the two wall colours, kept between runs), Info, Credits and Quit.
.PP
The game was made for a small handheld with a stick and buttons; on a desktop
it runs in a window, with keys standing in for the handheld's controls, or
with a gamepad.
.B quorvel
takes no options other than
.B \\-\\-help
and
.BR \\-\\-version .
.SH KEYS
.TS
tab(@);
lB lB lB lB
l lx lx lx.
EOF
# The table: the header row, the separator row skipped, one row per key.
printf '%s\n' "$keys" | awk '/^\|/' | awk 'NR != 2' | roff | awk -F'|' '
    {
        row = ""
        for (i = 2; i < NF; ++i) {
            cell = $i
            sub(/^ +/, "", cell)
            sub(/ +$/, "", cell)
            row = row (i > 2 ? "@" : "") (i > 2 && NR > 1 ? "T{\n" cell "\nT}" : cell)
        }
        print row
    }'
echo ".TE"
# The text after the table.
printf '%s\n' "$keys" | awk '/^\|/ { table = 1; next } table && NF' | roff | sed '1s/^/.PP\n/'

cat <<'EOF'
.PP
Screenshots (F12) are saved as quorvel\-shot\-001.bmp and on, in your game
folder.
.SH FILES
.TP
.I $XDG_DATA_HOME/quorvel/
Your game folder (\fI~/.local/share/quorvel/\fR when XDG_DATA_HOME is not
set), made at the first start. The game runs in it.
.TP
.I Quorvel/settings.set
In the game folder: the two wall colours, written when you leave Settings with
select. Delete it to get the default colours back.
.TP
.I $XDG_CONFIG_HOME/quorvel/desktop.conf
Whether the game starts in full screen (\fI~/.config/quorvel/desktop.conf\fR
when XDG_CONFIG_HOME is not set): the one line fullscreen=1 or fullscreen=0,
written when you switch.
.TP
.I Quorvel/lvlN.qlv
In the game folder: the level files 0 to 24. Each is a link to the installed
level; put a file of your own in its place and the game plays yours instead.
Installing again or upgrading never touches your files.
.SH SEE ALSO
.BR quorvel\-level (1),
the level authors' tool, which checks, draws and makes levels.
EOF
