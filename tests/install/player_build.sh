#!/bin/bash
# A player's build needs none of the developers' packages:
#   - `make play` asks scripts/install-deps for the play group alone;
#   - CMake configures without Google Test and Google Benchmark when tests
#     and benchmarks are not asked for (a REQUIRED find_package of either
#     would stop it here);
#   - on a system without FreeType's development files (pkg-config shown
#     only SDL's and SDL_ttf's), the Makefile's configure step fails naming
#     the package that is missing, not only "A required package was not
#     found".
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
mkdir -p "$WORK/pkgconfig"
for pc in sdl SDL_ttf; do
    cp "$(pkg-config --variable=pcfiledir "$pc")/$pc.pc" "$WORK/pkgconfig/" || fail "no $pc.pc on this machine"
done
(cd "$SOURCE" && PKG_CONFIG_LIBDIR="$WORK/pkgconfig" PKG_CONFIG_PATH="" \
    sh scripts/configure "$WORK/nofreetype" -DBUILD_TESTING=OFF) >"$WORK/configure.out" 2>&1 &&
    fail "configuring without FreeType's .pc file succeeded"
grep -q "freetype2.*not found" "$WORK/configure.out" ||
    { cat "$WORK/configure.out" >&2; fail "a failed configure does not name the missing freetype2"; }
grep -qF "$WORK/nofreetype/configure.log" "$WORK/configure.out" || fail "a failed configure does not say where its report is"
echo "ok: a configure without FreeType says: $(grep -m1 "freetype2" "$WORK/configure.out" | sed 's/^ *//')"
echo "PASS"
