# shellcheck shell=bash
# A stand-in for the PortMaster control folder a firmware carries, written
# from what PortMaster documents of it, to start the ports package's launch
# script as a firmware would and to note what the script asks of it. Sourced
# by the tests beside it.
#
#   control.txt      where the ports folder is ($directory: ArkOS and ROCKNIX
#                    name it; muOS takes the first two folders of the
#                    script's own path, as its scripts and port folders lie
#                    apart), no sudo, the exit hotkey program ($GPTOKEYB) and
#                    get_controls: the lines of gamecontrollerdb.txt for the
#                    built-in pad into $sdl_controllerconfig, all of them where
#                    no pad is recognised (as the stock one does); it reads
#                    device_info.txt (DEVICE_ARCH, CFW_NAME) and funcs.txt
#                    (pm_finish, which ends gptokeyb)
#   mod_<CFW>.txt    pm_platform_helper: ArkOS does nothing, muOS notes the
#                    foreground program, ROCKNIX asks sway to make the window
#                    whose app_id is the program's file name full screen
#   gptokeyb         runs until pm_finish ends it
#
# Each call goes as a line into the record file: "get_controls",
# "pm_platform_helper <program>", "swaymsg <words>", "gptokeyb <words>",
# "pm_finish". control.txt prints "control.txt: read" on its output.

# A mapping of the built-in pad, as the firmwares' databases hold one.
PM_PAD_GUID=19000000010000000100000000010000
PM_PAD_LINE="$PM_PAD_GUID,Device pad,a:b1,b:b0,x:b2,y:b3,back:b8,start:b9,leftshoulder:b4,rightshoulder:b5,dpup:b12,dpdown:b13,dpleft:b14,dpright:b15,leftx:a0,lefty:a1,platform:Linux,"

# Writes the stand-in into FOLDER for the firmware CFW (ArkOS, muOS or
# ROCKNIX) on a DEVICE_ARCH device. DIRECTORY is control.txt's $directory
# (ignored on muOS); RECORD the file calls are noted in. With PAD "none" no
# built-in pad is recognised and the whole database (over 400 kB) becomes the
# mapping.
# Usage: StandInPortMaster FOLDER CFW DEVICE_ARCH DIRECTORY RECORD [PAD]
StandInPortMaster() {
    local folder=$1 cfw=$2 arch=$3 directory=$4 record=$5 pad=${6:-device}
    local device=$PM_PAD_GUID
    [ "$pad" = none ] && device=""
    mkdir -p "$folder" || return 1
    {
        echo "# A stand-in for PortMaster's control.txt (tests/handheld/portmaster.sh)."
        printf 'controlfolder=%q\n' "$folder"
        printf 'PM_RECORD=%q\n' "$record"
        if [ "$cfw" = muOS ]; then
            echo 'directory=$(printf "%s\n" "$0" | cut -d/ -f1-3)'
        else
            printf 'directory=%q\n' "$directory"
        fi
        cat <<'CONTROL'
ESUDO=""
ESUDOKILL="-1"
echo "control.txt: read"
export SDL_GAMECONTROLLERCONFIG_FILE="$controlfolder/gamecontrollerdb.txt"
get_controls() {
    echo get_controls >>"$PM_RECORD"
    ANALOGSTICKS=2
CONTROL
        printf '    DEVICE=%q\n' "$device"
        cat <<'CONTROL'
    # An empty DEVICE matches every line, as in the stock get_controls.
    grep -e "$DEVICE" "$controlfolder/gamecontrollerdb.txt" >"$controlfolder/device_pad.txt"
    export SDL_GAMECONTROLLERCONFIG_FILE="$controlfolder/device_pad.txt"
    sdl_controllerconfig="$(<"$SDL_GAMECONTROLLERCONFIG_FILE")"
}
source "$controlfolder/device_info.txt"
source "$controlfolder/funcs.txt"
GPTOKEYB="$ESUDO $controlfolder/gptokeyb $ESUDOKILL"
CONTROL
    } >"$folder/control.txt"
    printf 'export DEVICE_ARCH=%q\nexport CFW_NAME=%q\nexport DISPLAY_WIDTH=640 DISPLAY_HEIGHT=480\n' \
        "$arch" "$cfw" >"$folder/device_info.txt"
    cat >"$folder/funcs.txt" <<'FUNCS'
pm_finish() {
    echo pm_finish >>"$PM_RECORD"
    local pid="" tries=0
    # gptokeyb, started in the background, may not have begun yet.
    while ! read -r pid 2>/dev/null <"$PM_RECORD.gptokeyb" && [ "$tries" -lt 20 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -f "$PM_RECORD.gptokeyb"
}
FUNCS
    cat >"$folder/mod_ArkOS.txt" <<'MOD'
pm_platform_helper() { echo "pm_platform_helper $1" >>"$PM_RECORD"; }
MOD
    cat >"$folder/mod_muOS.txt" <<'MOD'
pm_platform_helper() {
    echo "pm_platform_helper $1" >>"$PM_RECORD"
    basename "$0" >"$PM_RECORD.foreground"
}
MOD
    cat >"$folder/mod_ROCKNIX.txt" <<'MOD'
swaymsg() { echo "swaymsg $*" >>"$PM_RECORD"; }
pm_platform_helper() {
    echo "pm_platform_helper $1" >>"$PM_RECORD"
    swaymsg "[app_id=$(basename "$1")] fullscreen enable"
}
MOD
    # gptokeyb as the launch script starts it: in the background, until
    # pm_finish ends it by the number it leaves beside the record.
    cat >"$folder/gptokeyb" <<GPTOKEYB
#!/bin/sh
echo "gptokeyb \$*" >>$(printf %q "$record")
echo \$\$ >$(printf %q "$record.gptokeyb")
echo \$\$ >$(printf %q "$record.started")
exec sleep 600
GPTOKEYB
    chmod +x "$folder/gptokeyb"
    # The database: the built-in pad's line among many others.
    awk -v line="$PM_PAD_LINE" 'BEGIN {
        for (i = 0; i < 1800; i++) {
            if (i == 900) print line
            printf "03000000%08x0000%08x00000000,Pad number %d of the database,a:b0,b:b1,x:b2,y:b3,back:b6,guide:b8,start:b7,leftshoulder:b4,rightshoulder:b5,leftstick:b9,rightstick:b10,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a3,righty:a4,lefttrigger:a2,righttrigger:a5,platform:Linux,\n", i * 7919, i, i
        }
    }' >"$folder/gamecontrollerdb.txt"
}
