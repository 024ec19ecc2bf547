#!/bin/sh
# Writes the manual page quorvel-level(1) on standard output: the tool's own
# --help text and each command's, so the page says what the tool says.
# Usage: sh dist/make-tool-manpage.sh VERSION [EMULATOR ARGUMENTS...] QUORVEL-LEVEL
# (a cross build runs the tool through its emulator)
set -eu
version=${1:?usage: make-tool-manpage.sh VERSION [EMULATOR...] QUORVEL-LEVEL}
shift
[ $# -gt 0 ] || { echo "usage: make-tool-manpage.sh VERSION [EMULATOR...] QUORVEL-LEVEL" >&2; exit 2; }
help=$("$@" --help)

cat <<PAGE
.TH QUORVEL-LEVEL 1 "" "Quorvel! 3D $version" "User Commands"
.SH NAME
quorvel-level \\- check, draw, make and share level files for Quorvel! 3D
.SH SYNOPSIS
.B quorvel-level
.I COMMAND
.RI [ ARGUMENTS ]
.SH DESCRIPTION
.nf
PAGE
roff() {
    sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\([.']\)/\\\\\&\1/"
}
printf '%s\n' "$help" | roff
printf '.fi\n.SH COMMANDS\n'
# Each command the help lists ("  check FILE...   ..."), with its own help.
for command in $(printf '%s\n' "$help" | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p'); do
    printf '.SS %s\n.nf\n' "$command"
    "$@" "$command" --help | roff
    printf '.fi\n'
done
cat <<'PAGE'
.SH SEE ALSO
.BR quorvel (6)
PAGE
