#!/bin/bash
# A player's build needs none of the developers' packages:
#   - `make play` asks scripts/install-deps for the play group alone;
#   - CMake configures without Google Test and Google Benchmark when tests
#     and benchmarks are not asked for (a REQUIRED find_package of either
#     would stop it here).
# Usage: bash tests/install/player_build.sh
set -u
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

WORK=$(mktemp -d /tmp/quorvel-player-build-XXXXXX) || fail "cannot make a temporary folder"
trap 'rm -rf "$WORK"' EXIT

groups=$(make -s -n -C "$SOURCE" play BUILD="$WORK/build" | sed -n 's|.*scripts/install-deps *||p' | sort -u)
[ "$groups" = play ] || fail "make play asks install-deps for: $(echo $groups)"
echo "ok: make play installs only the play group"

cmake -S "$SOURCE" -B "$WORK/build" -DBUILD_TESTING=OFF -DQUORVEL_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$WORK/cmake.log" 2>&1 ||
    { cat "$WORK/cmake.log" >&2; fail "the player's configuration needs a developers' package"; }
echo "ok: configured without Google Test and Google Benchmark"
echo "PASS"
