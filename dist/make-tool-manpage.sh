#!/bin/sh
# Writes the manual page quorvel-level(1) on standard output: the tool's own
# --help text, so the page says what the tool says.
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
quorvel-level \\- check, draw and make level files for Quorvel! 3D
.SH SYNOPSIS
.B quorvel-level
.I COMMAND
.RI [ ARGUMENTS ]
.SH DESCRIPTION
.nf
PAGE
printf '%s\n' "$help" | sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\([.']\)/\\\\\&\1/"
cat <<'PAGE'
.fi
.SH SEE ALSO
.BR quorvel (6)
PAGE
