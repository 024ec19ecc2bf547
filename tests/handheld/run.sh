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
exit $status
