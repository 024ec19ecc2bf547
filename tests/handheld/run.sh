#!/bin/bash
# The handheld tests after the cross builds: each build's frames against this
# machine's and its archive, then the arm64 game played under emulation.
#
# Usage: tests/handheld/run.sh HOST_BUILD ARCH...
set -u
here=$(dirname "$0")
host=$1
shift
status=0
for arch in "$@"; do
    bash "$here/frames.sh" "$host" "$arch" || status=1
    bash "$here/archive.sh" "$arch" || status=1
done
# Played in a window: the arm64 game, whose SDL2 headers the virtual pad is
# built against (the armhf one is left to its unit tests and frames).
case " $* " in *" arm64 "*) bash "$here/pad.sh" arm64 || status=1 ;; esac
exit $status
