#!/bin/bash
# The handheld tests after the cross builds and the ports package: the C
# library versions the package needs, its programs' run paths, its layout, its launch script with and
# without PortMaster, each build's frames against this machine's, and both
# games played under emulation on Debian 11 (glibc 2.31, SDL2 2.0.14) and
# Debian 12 (glibc 2.36, SDL2 2.26): the arm64 game the whole pad
# walkthrough and by keys through a stand-in PortMaster as ROCKNIX has it
# (with no built-in pad recognised), the armhf game by keys, once through the
# stand-in as ArkOS has it. Each test's time is printed after it.
#
# Usage: tests/handheld/run.sh HOST_BUILD ARCH...
set -u
here=$(dirname "$0")
host=$1
shift
status=0
# The window helpers the host build made.
export QUORVEL_E2E_HELPERS=${QUORVEL_E2E_HELPERS:-$(cd "$host" && pwd)/e2e-helpers}
Run() {
    local started=$SECONDS
    bash "$@" || status=1
    echo "time: $* took $((SECONDS - started)) s"
}
Run "$here/glibc.sh"
Run "$here/runpath.sh"
Run "$here/package.sh"
Run "$here/launch.sh"
for arch in "$@"; do
    Run "$here/frames.sh" "$host" "$arch"
done
case " $* " in *" arm64 "*)
    Run "$here/pad.sh" arm64 bullseye
    Run "$here/pad.sh" arm64 bookworm ;;
esac
case " $* " in *" arm64 "*)
    Run "$here/window.sh" arm64 bullseye ROCKNIX nopad ;;
esac
case " $* " in *" armhf "*)
    Run "$here/window.sh" armhf bullseye ArkOS
    Run "$here/window.sh" armhf bookworm ;;
esac
exit $status
