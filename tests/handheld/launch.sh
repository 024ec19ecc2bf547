#!/bin/bash
# The launch script of the ports package, "Quorvel 3D.sh", with the game
# replaced by a recording stand-in (its folder, which program, what it was
# given, its environment, whether gptokeyb was running), started as a
# firmware does, from another folder, with a clean environment:
#   - through the stand-in PortMaster of portmaster.sh as ArkOS, muOS (the
#     script and the port folder apart) and ROCKNIX (the full-screen helper)
#     have it: control.txt and the mod_ file read, get_controls, the exit
#     hotkey, pm_platform_helper, the game, pm_finish, in that order; the
#     script's and the game's output in log.txt; the window 1x and known by
#     the program's name; the built-in pad's mapping in SDL_GAMECONTROLLERCONFIG,
#     or in a file when it is the whole database;
#   - with the port folder not where $directory says: the one beside the
#     script; a read-only port folder: the log elsewhere, the game started;
#   - folders with any character in their names, an exported CDPATH, a
#     relative path starting with "-";
#   - without PortMaster: the game beside the script, for the processor uname
#     -m names.
#
# Usage: tests/handheld/launch.sh
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=portmaster.sh
source "$(dirname "$0")/portmaster.sh"

# At the second level of /, as muOS's control.txt finds its ports folder by
# the first two folders of the script's path.
work=$(mktemp -d /tmp/quorvel-launch.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
record=$work/record/record.txt
calls=$work/record/calls
standin=$work/standin.sh
cat >"$standin" <<'STANDIN'
#!/bin/sh
hotkey=stopped
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    if read -r pid 2>/dev/null <"$QUORVEL_CALLS.gptokeyb" && kill -0 "$pid" 2>/dev/null; then
        hotkey=running
        break
    fi
    [ -e "$QUORVEL_CALLS" ] || break
    sleep 0.1
done
padfile=unset
[ -n "${SDL_GAMECONTROLLERCONFIG_FILE-}" ] && padfile=$(cksum <"$SDL_GAMECONTROLLERCONFIG_FILE" | cut -d' ' -f1)
{
    echo "folder=$(pwd -P)"
    echo "program=$(cd "$(dirname "$0")" && pwd -P)/$(basename "$0")"
    echo "args=$*"
    echo "pad=${SDL_GAMECONTROLLERCONFIG-unset}"
    echo "padfile=$padfile"
    echo "scaling=${SDL12COMPAT_OPENGL_SCALING-unset} ${SDL12COMPAT_SCALE_METHOD-unset} ${SDL12COMPAT_WINDOW_SCALING-unset} ${QUORVEL_FULLSCREEN-unset}"
    echo "class=${SDL_VIDEO_WAYLAND_WMCLASS-unset} ${SDL_VIDEO_X11_WMCLASS-unset}"
    echo "hotkey=$hotkey"
} >>"$QUORVEL_RECORD"
[ -e "$QUORVEL_CALLS" ] && echo game >>"$QUORVEL_CALLS"
echo "a line of the game"
exit 7
STANDIN
chmod 755 "$standin"

# Unpacks the package into the folder $1 with the stand-in as both games; the
# port folder is $1/quorvel3d. With a second word, that word is written into
# the stand-in, so that a test sees which of two packages ran.
Unpack() {
    UnpackPorts "$1" || { echo "FAIL: $PORTS_ZIP cannot be unpacked into $1"; exit 1; }
    local dir
    for dir in aarch64 armhf; do
        if [ -n "${2:-}" ]; then
            printf '#!/bin/sh\necho "folder=%s" >>"$QUORVEL_RECORD"\n' "$2" >"$1/quorvel3d/$dir/quorvel"
        else
            cp "$standin" "$1/quorvel3d/$dir/quorvel"
        fi
    done
}

# This machine's processor as uname -m tells it, for the runs without
# PortMaster.
mkdir -p "$work/bin" "$work/record" "$work/home" "$work/tmp"
chmod 1777 "$work/tmp"
FakeUname() {
    printf '#!/bin/sh\n[ "$1" = -m ] && echo %s && exit 0\nexec /bin/uname "$@"\n' "$1" >"$work/bin/uname"
    chmod +x "$work/bin/uname"
}
FakeUname x86_64

pm=$work/data/PortMaster
# Runs the script $1 from / with a clean environment and the NAME=value words
# after it; sets status and output (what reached the script's own output).
Launch() {
    local script=$1
    shift
    rm -f "$record" "$calls" "$calls".*
    output=$(cd / && env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp" \
        QUORVEL_RECORD="$record" QUORVEL_CALLS="$calls" "$@" "$script" one 2>&1)
    status=$?
}

Expect() {  # case, field=value...
    local what=$1 line
    shift
    for line in "$@"; do
        grep -qxF "$line" "$record" 2>/dev/null ||
            Fail "$what: expected $line; the game was given: $(tr '\n' ';' <"$record" 2>/dev/null)"
    done
}

Calls() { tr '\n' ' ' <"$calls" 2>/dev/null; }

# A run through PortMaster: the game's status, nothing outside the log, the
# calls in their order, gptokeyb running during the game and ended after it.
ExpectPortMaster() {  # case, log file, program
    local what=$1 log=$2 program=$3
    [ "$status" = 7 ] || Fail "$what: exit status $status, expected the game's 7 (output: $output)"
    [ -z "$output" ] || Fail "$what: output outside the log: $output"
    grep -qxF "a line of the game" "$log" 2>/dev/null || Fail "$what: the game's output is not in $log"
    grep -qxF "control.txt: read" "$log" 2>/dev/null || Fail "$what: control.txt's output is not in $log"
    local order
    order=$(grep -v -e '^gptokeyb' -e '^swaymsg' "$calls" 2>/dev/null | tr '\n' ' ')
    [ "$order" = "get_controls pm_platform_helper ${program//$'\n'/ } game pm_finish " ] ||
        Fail "$what: calls were: $(Calls)"
    grep -qxF "gptokeyb -1 quorvel" "$calls" 2>/dev/null || Fail "$what: gptokeyb was not started for quorvel: $(Calls)"
    Expect "$what" "hotkey=running"
    [ -e "$calls.gptokeyb" ] && Fail "$what: pm_finish did not end gptokeyb"
    local pid
    read -r pid 2>/dev/null <"$calls.started" && kill -0 "$pid" 2>/dev/null && Fail "$what: gptokeyb still runs after the game"
}

# ArkOS on both processors: the folder under $directory, the program of
# DEVICE_ARCH whatever uname says, the built-in pad's line, a 1x window known
# as "quorvel".
card=$work/roms
Unpack "$card/ports"
folder=$card/ports/quorvel3d
script=$card/ports/"Quorvel 3D.sh"
for device in aarch64 armhf; do
    StandInPortMaster "$pm" ArkOS "$device" "${card#/}" "$calls"
    Launch "$script"
    Expect "ArkOS, $device" "folder=$folder" "program=$folder/$device/quorvel" "args=one" "pad=$PM_PAD_LINE" \
        "scaling=0 nearest 1 unset" "class=quorvel quorvel"
    ExpectPortMaster "ArkOS, $device" "$folder/log.txt" "$folder/$device/quorvel"
done
# The user's own settings win; a program unzipped without its modes is made
# executable.
chmod -x "$folder/armhf/quorvel"
Launch "$script" SDL_GAMECONTROLLERCONFIG="users,own,mapping," SDL12COMPAT_SCALE_METHOD=linear \
    SDL12COMPAT_WINDOW_SCALING=2 SDL_VIDEO_WAYLAND_WMCLASS=mine
Expect "ArkOS, the user's settings" "program=$folder/armhf/quorvel" "pad=users,own,mapping," "scaling=0 linear 2 unset" \
    "class=mine quorvel"

# No built-in pad recognised: the whole database (over the kernel's 128 kB
# for one string) reaches the game in a file, no variable holds it.
StandInPortMaster "$pm" ArkOS aarch64 "${card#/}" "$calls" none
Launch "$script"
Expect "ArkOS, the whole database" "pad=unset" "padfile=$(cksum <"$pm/gamecontrollerdb.txt" | cut -d' ' -f1)"
ExpectPortMaster "ArkOS, the whole database" "$folder/log.txt" "$folder/aarch64/quorvel"
leftover=$(ls -A "$work/tmp")
[ -z "$leftover" ] || Fail "the launch script left temporary files: $leftover"

# ROCKNIX: its helper asks sway for the window whose app_id is the program's
# file name, the name the game's window is given.
StandInPortMaster "$pm" ROCKNIX aarch64 "${card#/}" "$calls"
Launch "$script"
Expect "ROCKNIX" "folder=$folder" "class=quorvel quorvel"
ExpectPortMaster "ROCKNIX" "$folder/log.txt" "$folder/aarch64/quorvel"
grep -qxF "swaymsg [app_id=quorvel] fullscreen enable" "$calls" ||
    Fail "ROCKNIX: the helper did not ask for the game's window: $(Calls)"

# muOS: scripts in ROMS/Ports, port folders in ports/ of the card, $directory
# found from the script's path.
rm -rf "$card"
Unpack "$work/unpacked"
mkdir -p "$work/ROMS/Ports"
mv "$work/unpacked/Quorvel 3D.sh" "$work/ROMS/Ports/"
mkdir -p "$work/ports"
mv "$work/unpacked/quorvel3d" "$work/ports/"
folder=$work/ports/quorvel3d
StandInPortMaster "$pm" muOS aarch64 "" "$calls"
Launch "$work/ROMS/Ports/Quorvel 3D.sh"
Expect "muOS" "folder=$folder" "program=$folder/aarch64/quorvel"
ExpectPortMaster "muOS" "$folder/log.txt" "//${work#/}/ports/quorvel3d/aarch64/quorvel"
[ "$(cat "$calls.foreground" 2>/dev/null)" = "Quorvel 3D.sh" ] || Fail "muOS: the helper did not note the foreground program"
rm -rf "$work/ROMS" "$work/ports" "$work/unpacked"

# The ports folder $directory names holds no game (a port unzipped onto the
# other card): the folder beside the script, and its log.
card=$work/card1
Unpack "$card/ports"
folder=$card/ports/quorvel3d
script=$card/ports/"Quorvel 3D.sh"
mkdir -p "$work/card2/ports"
StandInPortMaster "$pm" ArkOS aarch64 "${work#/}/card2" "$calls"
Launch "$script"
Expect "the port folder beside the script" "folder=$folder"
ExpectPortMaster "the port folder beside the script" "$folder/log.txt" "$folder/aarch64/quorvel"

# No game anywhere: the message is in a log.
mv "$folder" "$folder.away"
Launch "$script"
statelog=$work/home/.local/state/quorvel3d/log.txt
[ "$status" = 1 ] && grep -q "no game folder with aarch64/quorvel at /${work#/}/card2/ports/quorvel3d" "$statelog" 2>/dev/null ||
    Fail "no game folder: status $status, log: $(cat "$statelog" 2>/dev/null)"
[ -e "$record" ] && Fail "no game folder: a program was started"
mv "$folder.away" "$folder"

# A read-only port folder (run as a user who may not write it): the log goes
# to the player's state folder, the game starts.
StandInPortMaster "$pm" ArkOS aarch64 "${card#/}" "$calls"
chown -R nobody "$work/home" "$work/record" "$pm"
rm -f "$statelog" "$folder/log.txt"
Launch "$script" /usr/bin/setpriv --reuid=nobody --regid=nogroup --clear-groups --
Expect "a read-only port folder" "folder=$folder"
[ "$status" = 7 ] || Fail "a read-only port folder: exit status $status, expected 7 (output: $output)"
grep -qxF "a line of the game" "$statelog" 2>/dev/null &&
    grep -q "$folder cannot be written; this log is $statelog" "$statelog" ||
    Fail "a read-only port folder: the log $statelog holds: $(cat "$statelog" 2>/dev/null)"
[ -e "$folder/log.txt" ] && Fail "a read-only port folder: a log.txt was written into it"
chown -R root "$work/home" "$work/record" "$pm"
rm -rf "$card" "$work/card2"

# Odd paths: a card whose name holds spaces, quotes, a "$", a "*" and ends in
# a newline, beside a card of the same name without the newline; an exported
# CDPATH that leads to another package; a relative path beginning with "-".
odd=$work/$'a card \'"$x*\n'
Unpack "$odd/ports"
Unpack "${odd%$'\n'}/ports" "the sibling card's game"
mkdir -p "$work/decoy"
Unpack "$work/decoy/ports" "the game CDPATH leads to"
folder=$odd/ports/quorvel3d
StandInPortMaster "$pm" ArkOS aarch64 "${odd#/}" "$calls"
Launch "$odd/ports/Quorvel 3D.sh" CDPATH="$work/decoy"
Expect "PortMaster, an odd card name" "folder=$folder" "args=one"
ExpectPortMaster "PortMaster, an odd card name" "$folder/log.txt" "$folder/aarch64/quorvel"
StandInPortMaster "$pm" ArkOS aarch64 "${work#/}/nowhere" "$calls"
Launch "$odd/ports/Quorvel 3D.sh" CDPATH="$work/decoy"
Expect "PortMaster, the folder beside a script in an odd card" "folder=$folder"
rm -rf "$pm"
for how in "absolute" "relative, CDPATH" "relative, a leading -"; do
    rm -f "$record"
    case $how in
        absolute) output=$(cd / && env -i PATH="$work/bin:/usr/bin:/bin" QUORVEL_RECORD="$record" DEVICE_ARCH=aarch64 \
            "$odd/ports/Quorvel 3D.sh" 2>&1) ;;
        "relative, CDPATH") output=$(cd "$odd" && env -i PATH="$work/bin:/usr/bin:/bin" QUORVEL_RECORD="$record" \
            DEVICE_ARCH=aarch64 CDPATH="$work/decoy" bash "ports/Quorvel 3D.sh" 2>&1) ;;
        "relative, a leading -") mv "$odd/ports" "$odd/-ports"
            folder=$odd/-ports/quorvel3d
            output=$(cd "$odd" && env -i PATH="$work/bin:/usr/bin:/bin" QUORVEL_RECORD="$record" DEVICE_ARCH=aarch64 \
                bash -- "-ports/Quorvel 3D.sh" 2>&1) ;;
    esac
    Expect "no PortMaster, an odd card name, $how" "folder=$folder" "program=$folder/aarch64/quorvel"
done
rm -rf "$odd" "${odd%$'\n'}" "$work/decoy"

# Without PortMaster: the game beside the script, by uname -m, its output
# where the script's goes.
card=$work/roms
Unpack "$card/ports"
folder=$card/ports/quorvel3d
script=$card/ports/"Quorvel 3D.sh"
for machine in aarch64:aarch64 armv7l:armhf armv8l:armhf; do
    FakeUname "${machine%%:*}"
    Launch "$script"
    Expect "no PortMaster, ${machine%%:*}" "folder=$folder" "program=$folder/${machine##*:}/quorvel" "pad=unset" \
        "scaling=0 nearest 1 unset" "class=quorvel quorvel" "hotkey=stopped"
    [ "$status" = 7 ] || Fail "no PortMaster, ${machine%%:*}: exit status $status, expected 7"
    [ "$output" = "a line of the game" ] || Fail "no PortMaster, ${machine%%:*}: output '$output'"
    [ -e "$folder/log.txt" ] && Fail "no PortMaster, ${machine%%:*}: a log.txt was written"
done
Launch "$script" QUORVEL_FULLSCREEN=1 SDL12COMPAT_OPENGL_SCALING=1 DEVICE_ARCH=armhf
Expect "no PortMaster, the user's settings" "program=$folder/armhf/quorvel" "scaling=1 nearest 1 1"
FakeUname x86_64
Launch "$script"
if [ "$status" != 1 ] || ! echo "$output" | grep -q "no game for this processor (x86_64)"; then
    Fail "a processor the package has no game for: status $status, output '$output'"
fi
[ -e "$record" ] && Fail "a program was started on a processor the package has no game for"

echo "launch: $failures failures"
[ "$failures" -eq 0 ]
