#!/bin/sh
# Writes the manual page quorvel-level(1) on standard output: the tool's own
# --help text, so the page says what the tool says.
# Usage: sh dist/make-tool-manpage.sh "[EMULATOR] QUORVEL-LEVEL" VERSION
# (the command is split at spaces: an emulator may come first)
set -eu
tool=${1:?usage: make-tool-manpage.sh QUORVEL-LEVEL VERSION}
version=${2:?usage: make-tool-manpage.sh QUORVEL-LEVEL VERSION}
# shellcheck disable=SC2086
help=$($tool --help)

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
