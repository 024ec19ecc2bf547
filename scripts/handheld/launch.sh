#!/bin/bash
# Starts Quorvel! 3D on a Linux handheld, from the firmware's Ports menu.
# It lies in the ports folder beside the game's folder quorvel3d/:
#   ports/Quorvel 3D.sh
#   ports/quorvel3d/           the data (Quorvel/), and the game for each
#                              processor: aarch64/quorvel, armhf/quorvel
#
# Where the firmware has PortMaster, it runs as the ports of PortMaster's
# repository do: control.txt and the firmware's mod_ file are read, and
# get_controls asked for the mapping of the built-in pad; the game runs from
# /$directory/ports/quorvel3d, or from the folder beside this script where
# that holds no game (muOS keeps scripts and port folders apart, and the
# ports folder may be on another card); everything this script and the game
# print goes to log.txt in the game's folder (or, where that folder is
# read-only, to $XDG_STATE_HOME/quorvel3d/log.txt); gptokeyb watches for the
# exit hotkey, pm_platform_helper lets the firmware prepare (ROCKNIX makes
# the window full screen by its app_id, "quorvel"), and pm_finish ends it.
# Without PortMaster the game runs from the folder beside this script.

# A CDPATH from the environment would make cd print the folder it went to.
unset CDPATH

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
controlfolder=""
for place in /opt/system/Tools/PortMaster /opt/tools/PortMaster "$XDG_DATA_HOME/PortMaster" /roms/ports/PortMaster; do
    if [ -f "$place/control.txt" ]; then
        controlfolder=$place
        break
    fi
done

# The folder of this script, exactly: any character may be in its name (even
# a final newline, which $(...) would drop), and it may begin with "-".
script=$0
case $script in */*) ;; *) script=./$script ;; esac
here=$(cd -- "${script%/*}/" && pwd && echo .)
here=${here%$'\n.'}

# Until the log is open, what is printed waits in a file of its own.
early=""
if [ -n "$controlfolder" ] && early=$(mktemp "${TMPDIR:-/tmp}/quorvel3d-early.XXXXXX" 2>/dev/null); then
    exec 3>&1 4>&2 >"$early" 2>&1
fi

# Sends everything printed from now on to log.txt in the folder $1, or where
# that cannot be written, to a log of the player's own; with the lines
# printed before it.
OpenLog() {
    local log
    for log in "$1/log.txt" "${XDG_STATE_HOME:-$HOME/.local/state}/quorvel3d/log.txt"; do
        [ "$log" = "$1/log.txt" ] || mkdir -p -- "${log%/*}" 2>/dev/null
        if { : >"$log"; } 2>/dev/null; then
            [ -n "$early" ] && cat -- "$early" >>"$log"
            exec >>"$log" 2>&1
            [ "$log" = "$1/log.txt" ] || echo "Quorvel 3D: $1 cannot be written; this log is $log"
            [ -n "$early" ] && rm -f -- "$early" && exec 3>&- 4>&-
            early=""
            return 0
        fi
    done
    # No log anywhere: what was printed goes where the script's output goes.
    if [ -n "$early" ]; then
        exec >&3 2>&4 3>&- 4>&-
        cat -- "$early"
        rm -f -- "$early"
        early=""
    fi
}

users_pad=${SDL_GAMECONTROLLERCONFIG-}
if [ -n "$controlfolder" ]; then
    # shellcheck disable=SC1091
    source "$controlfolder/control.txt"
    # shellcheck disable=SC1090
    [ -f "$controlfolder/mod_${CFW_NAME}.txt" ] && source "$controlfolder/mod_${CFW_NAME}.txt"
    get_controls
fi

machine=${DEVICE_ARCH:-$(uname -m)}
case "$machine" in
    aarch64|arm64) program=aarch64/quorvel ;;
    armhf|armv7*|armv8l|arm) program=armhf/quorvel ;;
    *) program="" ;;
esac

# The game's folder: PortMaster's place for it, else the one beside this
# script, else the folder this script lies in.
places=()
# shellcheck disable=SC2154  # directory is control.txt's
[ -n "$controlfolder" ] && places+=("/$directory/ports/quorvel3d")
places+=("$here/quorvel3d" "$here")
gamedir=""
for place in "${places[@]}"; do
    if [ -d "$place/Quorvel" ] && { [ -z "$program" ] || [ -e "$place/$program" ]; }; then
        gamedir=$place
        break
    fi
done
[ -n "$controlfolder" ] && OpenLog "${gamedir:-${places[0]}}"
if [ -z "$program" ]; then
    echo "Quorvel 3D: no game for this processor ($machine) in ${gamedir:-${places[0]}}" >&2
    exit 1
fi
if [ -z "$gamedir" ]; then
    echo "Quorvel 3D: no game folder with $program at ${places[0]} or beside this script" >&2
    exit 1
fi
cd -- "$gamedir" || exit 1
# An unzip that drops file modes leaves the program not executable.
[ -x "$program" ] || ${ESUDO:-} chmod +x -- "$gamedir/$program"
if [ ! -x "$program" ]; then
    echo "Quorvel 3D: $gamedir/$program cannot be run" >&2
    exit 1
fi

# Crisp pixels, each setting only where the user (or the firmware's launcher)
# has not made it already: the picture is scaled up by SDL2's renderer with
# nearest-neighbour sampling, not by OpenGL. The display itself is the
# firmware's: SDL2 and its video driver come from the device. A KMS/DRM
# display is whole-screen by itself; a window is the screen's own size (1x),
# so that it fits a small screen. Full screen is not asked for here: on an X11
# display without a window manager SDL2 then draws the picture for the whole
# screen into the unchanged window and crops it. Under a window manager
# QUORVEL_FULLSCREEN=1 starts the game in full screen.
: "${SDL12COMPAT_OPENGL_SCALING=0}"
: "${SDL12COMPAT_SCALE_METHOD=nearest}"
: "${SDL12COMPAT_WINDOW_SCALING=1}"
# The window is known by the program's file name, as the firmwares' helpers
# look for it (ROCKNIX: swaymsg '[app_id=quorvel] fullscreen enable').
: "${SDL_VIDEO_WAYLAND_WMCLASS=${program##*/}}"
: "${SDL_VIDEO_X11_WMCLASS=${program##*/}}"
export SDL12COMPAT_OPENGL_SCALING SDL12COMPAT_SCALE_METHOD SDL12COMPAT_WINDOW_SCALING
export SDL_VIDEO_WAYLAND_WMCLASS SDL_VIDEO_X11_WMCLASS

# The built-in pad: the game itself asks for the game-controller layout and,
# when SDL knows no game controller, falls back on the plain joystick. Setting
# SDL12COMPAT_USE_GAME_CONTROLLERS here would lose that fallback.

if [ -z "$controlfolder" ]; then
    exec "./$program" "$@"
fi

# The firmware's mapping of the built-in pad, unless the user has one. A
# mapping too long for one variable (where no pad was recognised it may be
# the whole database, and the kernel takes no string over 128 kB) goes to
# SDL in a file.
padfile=""
if [ -n "$users_pad" ]; then
    export SDL_GAMECONTROLLERCONFIG="$users_pad"
elif [ -n "${sdl_controllerconfig:-}" ]; then
    if [ "${#sdl_controllerconfig}" -le 32768 ]; then
        export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"
    else
        unset SDL_GAMECONTROLLERCONFIG
        if padfile=$(mktemp "${TMPDIR:-/tmp}/quorvel3d-pad.XXXXXX") &&
            printf '%s\n' "$sdl_controllerconfig" >"$padfile"; then
            export SDL_GAMECONTROLLERCONFIG_FILE="$padfile"
        fi
    fi
fi

# gptokeyb only ends the game at the exit hotkey: the game reads the pad
# itself.
[ -n "${GPTOKEYB:-}" ] && $GPTOKEYB "${program##*/}" &
type pm_platform_helper >/dev/null 2>&1 && pm_platform_helper "$gamedir/$program"
"./$program" "$@"
status=$?
[ -n "$padfile" ] && rm -f -- "$padfile"
type pm_finish >/dev/null 2>&1 && pm_finish
exit $status
