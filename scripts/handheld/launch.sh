#!/bin/bash
# Starts Quorvel! 3D on a Linux handheld, from the firmware's Ports menu.
# It lies in the ports folder beside the game's folder quorvel3d/:
#   ports/Quorvel 3D.sh
#   ports/quorvel3d/           the data (Quorvel/), and the game for each
#                              processor: aarch64/quorvel, armhf/quorvel
#
# Where the firmware has PortMaster, its control.txt tells where the ports
# folder is ($directory), what processor the device has ($DEVICE_ARCH) and
# the mapping of the device's built-in pad ($sdl_controllerconfig); the game
# runs from /$directory/ports/quorvel3d and its output goes to log.txt there.
# Without PortMaster the game runs from the folder beside this script.

here=$(cd "$(dirname "$0")" && pwd)

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
controlfolder=""
for place in /opt/system/Tools/PortMaster /opt/tools/PortMaster "$XDG_DATA_HOME/PortMaster" /roms/ports/PortMaster; do
    if [ -f "$place/control.txt" ]; then
        controlfolder=$place
        break
    fi
done

if [ -n "$controlfolder" ]; then
    # shellcheck disable=SC1091
    source "$controlfolder/control.txt"
    # shellcheck disable=SC1090
    [ -n "${CFW_NAME:-}" ] && [ -f "$controlfolder/mod_${CFW_NAME}.txt" ] && source "$controlfolder/mod_${CFW_NAME}.txt"
    get_controls
    # shellcheck disable=SC2154  # directory is control.txt's
    gamedir=/$directory/ports/quorvel3d
    # The firmware's mapping of the built-in pad, unless the user has one.
    if [ -z "${SDL_GAMECONTROLLERCONFIG:-}" ] && [ -n "${sdl_controllerconfig:-}" ]; then
        export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"
    fi
elif [ -d "$here/quorvel3d" ]; then
    gamedir=$here/quorvel3d
else
    gamedir=$here
fi
cd "$gamedir" || { echo "Quorvel 3D: no game folder at $gamedir" >&2; exit 1; }

case "${DEVICE_ARCH:-$(uname -m)}" in
    aarch64|arm64) program=aarch64/quorvel ;;
    armhf|armv7*|armv8l|arm) program=armhf/quorvel ;;
    *) program="" ;;
esac
if [ -z "$program" ] || [ ! -x "$program" ]; then
    echo "Quorvel 3D: no game for this processor (${DEVICE_ARCH:-$(uname -m)}) in $gamedir" >&2
    exit 1
fi

# Crisp pixels, each setting only where the user (or the firmware's launcher)
# has not made it already: the picture is scaled up by SDL2's renderer with
# nearest-neighbour sampling, not by OpenGL. The display itself is the
# firmware's: SDL2 and its video driver come from the device. A KMS/DRM
# display is whole-screen by itself. Full screen is not asked for here: on an
# X11 display without a window manager SDL2 then draws the picture for the
# whole screen into the unchanged window and crops it. Under a window manager
# QUORVEL_FULLSCREEN=1 starts the game in full screen.
: "${SDL12COMPAT_OPENGL_SCALING=0}"
: "${SDL12COMPAT_SCALE_METHOD=nearest}"
export SDL12COMPAT_OPENGL_SCALING SDL12COMPAT_SCALE_METHOD

# The built-in pad: the game itself asks for the game-controller layout and,
# when SDL knows no game controller, falls back on the plain joystick. Setting
# SDL12COMPAT_USE_GAME_CONTROLLERS here would lose that fallback.

if [ -n "$controlfolder" ]; then
    "./$program" "$@" >"$gamedir/log.txt" 2>&1
    status=$?
    pm_finish
    exit $status
fi
exec "./$program" "$@"
