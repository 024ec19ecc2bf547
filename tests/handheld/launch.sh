#!/bin/bash
# The launch script of the ports package, "Quorvel 3D.sh", with the game
# replaced by a recording stand-in (its folder, which program, what it was
# given), run from another folder: with a stand-in PortMaster whose
# control.txt says where the ports folder is, what processor the device has
# and the mapping of its pad, and without PortMaster, where it starts the
# game beside itself for the processor uname -m names.
#
# Usage: tests/handheld/launch.sh
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ports=$work/roms/ports
UnpackPorts "$ports" || { echo "FAIL: $PORTS_ZIP cannot be unpacked"; exit 1; }
folder=$ports/quorvel3d
script=$ports/"Quorvel 3D.sh"
record=$work/record.txt
for dir in aarch64 armhf; do
    cat >"$folder/$dir/quorvel" <<'STANDIN'
#!/bin/sh
{
    echo "folder=$(pwd)"
    echo "program=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
    echo "args=$*"
    echo "pad=${SDL_GAMECONTROLLERCONFIG-unset}"
    echo "scaling=${SDL12COMPAT_OPENGL_SCALING-unset} ${SDL12COMPAT_SCALE_METHOD-unset} ${QUORVEL_FULLSCREEN-unset}"
} >>"$QUORVEL_RECORD"
echo "a line of the game"
exit 7
STANDIN
done

# This machine's processor as uname -m tells it, for the runs without
# PortMaster.
mkdir -p "$work/bin"
FakeUname() {
    printf '#!/bin/sh\n[ "$1" = -m ] && echo %s && exit 0\nexec /bin/uname "$@"\n' "$1" >"$work/bin/uname"
    chmod +x "$work/bin/uname"
}

pm=$work/data/PortMaster
WritePortMaster() {  # DEVICE_ARCH
    mkdir -p "$pm"
    cat >"$pm/control.txt" <<CONTROL
directory="${ports#/}"
directory=\${directory%/ports}
DEVICE_ARCH="$1"
ESUDO=""
sdl_controllerconfig="19000000010000000100000000010000,Device pad,a:b1,b:b0,platform:Linux,"
get_controls() { echo get_controls >>"$work/calls"; }
pm_finish() { echo pm_finish >>"$work/calls"; }
CONTROL
}

# Runs the script from / with a clean environment and the NAME=value words
# given; sets status, output.
Launch() {
    rm -f "$record" "$work/calls" "$folder/log.txt"
    output=$(cd / && env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" XDG_DATA_HOME="$work/data" \
        QUORVEL_RECORD="$record" "$@" "$script" one 2>&1)
    status=$?
}

Expect() {  # case, field=value...
    local what=$1 line
    shift
    for line in "$@"; do
        grep -qxF "$line" "$record" 2>/dev/null || Fail "$what: expected $line; the game was given: $(tr '\n' ';' <"$record" 2>/dev/null)"
    done
}

# With PortMaster: the folder under $directory, the program of DEVICE_ARCH
# whatever uname says, the firmware's pad mapping unless the user has one,
# the output in log.txt, pm_finish after the game, the game's status.
FakeUname x86_64
mapping="19000000010000000100000000010000,Device pad,a:b1,b:b0,platform:Linux,"
for device in aarch64 armhf; do
    WritePortMaster "$device"
    Launch
    Expect "PortMaster, $device" "folder=$folder" "program=$folder/$device/quorvel" "args=one" "pad=$mapping" \
        "scaling=0 nearest unset"
    [ "$status" = 7 ] || Fail "PortMaster, $device: exit status $status, expected the game's 7"
    [ -z "$output" ] || Fail "PortMaster, $device: output outside log.txt: $output"
    grep -qxF "a line of the game" "$folder/log.txt" 2>/dev/null || Fail "PortMaster, $device: the game's output is not in log.txt"
    [ "$(tr '\n' ' ' <"$work/calls" 2>/dev/null)" = "get_controls pm_finish " ] ||
        Fail "PortMaster, $device: calls were: $(tr '\n' ' ' <"$work/calls" 2>/dev/null)"
done
Launch SDL_GAMECONTROLLERCONFIG="users,own,mapping," SDL12COMPAT_SCALE_METHOD=linear
Expect "PortMaster, the user's settings" "pad=users,own,mapping," "scaling=0 linear unset"
rm -rf "$pm"

# Without PortMaster: the game beside the script, by uname -m, its output
# where the script's goes.
for machine in aarch64:aarch64 armv7l:armhf armv8l:armhf; do
    FakeUname "${machine%%:*}"
    Launch
    Expect "no PortMaster, ${machine%%:*}" "folder=$folder" "program=$folder/${machine##*:}/quorvel" "pad=unset" \
        "scaling=0 nearest unset"
    [ "$status" = 7 ] || Fail "no PortMaster, ${machine%%:*}: exit status $status, expected 7"
    [ "$output" = "a line of the game" ] || Fail "no PortMaster, ${machine%%:*}: output '$output'"
    [ -e "$folder/log.txt" ] && Fail "no PortMaster, ${machine%%:*}: a log.txt was written"
    [ -e "$work/calls" ] && Fail "no PortMaster, ${machine%%:*}: PortMaster's functions were called"
done
Launch QUORVEL_FULLSCREEN=1 SDL12COMPAT_OPENGL_SCALING=1 DEVICE_ARCH=armhf
Expect "no PortMaster, the user's settings" "program=$folder/armhf/quorvel" "scaling=1 nearest 1"
FakeUname x86_64
Launch
if [ "$status" != 1 ] || ! echo "$output" | grep -q "no game for this processor (x86_64)"; then
    Fail "a processor the package has no game for: status $status, output '$output'"
fi
[ -e "$record" ] && Fail "a program was started on a processor the package has no game for"

echo "launch: $failures failures"
[ "$failures" -eq 0 ]
