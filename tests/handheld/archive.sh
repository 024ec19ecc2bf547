#!/bin/bash
# The handheld archive holds a game folder that runs as it stands: the data,
# the launch script, and every library the game needs that a handheld's
# firmware is not expected to have, found through the program's run path.
#
# Usage: tests/handheld/archive.sh ARCH
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
arch=$1
archive=$(cd "$(dirname "$0")/../.." && pwd)/build-$arch/quorvel3d-$arch.tar.gz
read -r -a emulator <<<"$(Emulator "$arch")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -C "$work" -xzf "$archive" || { echo "FAIL: $archive cannot be unpacked"; exit 1; }
folder=$work/quorvel3d

expected="quorvel quorvel3d.sh Quorvel/arial.ttf Quorvel/splash.bmp Quorvel/screenshot.bmp"
for k in $(seq 1 16); do expected="$expected Quorvel/arrow$k.bmp"; done
for n in $(seq 0 24); do expected="$expected Quorvel/lvl$n.qlv"; done
for file in $expected; do
    [ -f "$folder/$file" ] || Fail "$file is missing from the archive"
done
if [ ! -x "$folder/quorvel" ] || [ ! -x "$folder/quorvel3d.sh" ]; then
    Fail "the program or the launch script is not executable"
fi
[ -e "$folder/Quorvel/settings.set" ] && Fail "the archive carries a settings file"
for package in libsdl1.2-compat-shim libsdl-ttf2.0-0 libfreetype6 fonts-liberation; do
    [ -s "$folder/licenses/$package" ] || Fail "no copyright file of $package in licenses/"
done
machine=$("$(Triplet "$arch")-readelf" -h "$folder/quorvel" | sed -n 's/^ *Machine: *//p')
[ "$machine" = "$( [ "$arch" = arm64 ] && echo AArch64 || echo ARM)" ] ||
    Fail "the program is not an $arch program: machine '$machine'"

# How the device's loader would resolve the game's libraries: the bundled ones
# from lib/, only the C library from the system.
resolved=$(cd "$folder" && "${emulator[@]}" -E LD_TRACE_LOADED_OBJECTS=1 ./quorvel 2>&1)
for library in libSDL-1.2.so.0 libSDL_ttf-2.0.so.0 libfreetype.so.6; do
    echo "$resolved" | grep -q "$library => $folder/lib/$library" ||
        Fail "$library is not taken from the game's lib/: $(echo "$resolved" | grep "$library")"
done
echo "$resolved" | grep -q "not found" && Fail "unresolved libraries: $(echo "$resolved" | grep 'not found')"
outside=$(echo "$resolved" | grep '=>' | grep -v "=> $folder/lib/" |
    grep -Ev '^\s*(libc|libm|libdl|libpthread|librt)\.so\.[0-9]+ =>')
[ -z "$outside" ] || Fail "libraries from outside the game folder: $outside"
[ -e "$folder/lib/libSDL2-2.0.so.0" ] && Fail "SDL2 is bundled; it belongs to the device"

# The launch script, with a stand-in for the program that reports where it
# started and what it was given.
mv "$folder/quorvel" "$folder/quorvel.real"
cat >"$folder/quorvel" <<'STANDIN'
#!/bin/sh
echo "$(pwd) ${QUORVEL_FULLSCREEN-unset} ${SDL12COMPAT_USE_GAME_CONTROLLERS-unset} ${SDL12COMPAT_OPENGL_SCALING-unset} ${SDL12COMPAT_SCALE_METHOD-unset} $*"
STANDIN
chmod +x "$folder/quorvel"
clean=(env -u QUORVEL_FULLSCREEN -u SDL12COMPAT_USE_GAME_CONTROLLERS -u SDL12COMPAT_OPENGL_SCALING -u SDL12COMPAT_SCALE_METHOD)
got=$(cd / && "${clean[@]}" "$folder/quorvel3d.sh" one)
[ "$got" = "$folder unset unset 0 nearest one" ] || Fail "launch script, nothing set by the user: got '$got'"
got=$(cd / && "${clean[@]}" QUORVEL_FULLSCREEN=1 SDL12COMPAT_OPENGL_SCALING=1 SDL12COMPAT_SCALE_METHOD=linear "$folder/quorvel3d.sh")
[ "$got" = "$folder 1 unset 1 linear " ] || Fail "launch script, the user's settings: got '$got'"

echo "archive $arch: $failures failures"
[ "$failures" -eq 0 ]
