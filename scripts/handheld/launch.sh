#!/bin/sh
# Starts Quorvel! 3D on a Linux handheld. The game reads Quorvel/ from the
# folder it starts in, so it starts in the folder this script lies in.
cd "$(dirname "$0")" || exit 1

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

exec ./quorvel "$@"
