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
# The window helpers the host build made.
export QUORVEL_E2E_HELPERS=${QUORVEL_E2E_HELPERS:-$(cd "$host" && pwd)/e2e-helpers}
for arch in "$@"; do
    bash "$here/frames.sh" "$host" "$arch" || status=1
    bash "$here/archive.sh" "$arch" || status=1
done
# In a window: the arm64 game plays the whole pad walkthrough (its virtual pad
# is built against the arm64 SDL2 headers); the armhf game starts and goes on
# to the menu.
case " $* " in *" arm64 "*) bash "$here/pad.sh" arm64 || status=1 ;; esac
case " $* " in *" armhf "*) bash "$here/window.sh" armhf || status=1 ;; esac
exit $status
