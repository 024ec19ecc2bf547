#!/bin/sh
# Starts Quorvel! 3D on a Linux handheld. The game reads Quorvel/ from the
# folder it starts in, so it starts in the folder this script lies in.
cd "$(dirname "$0")" || exit 1

# Each setting only where the user (or the firmware's launcher) has not made
# it already:
# - the built-in pad in the game-controller layout, so that its buttons mean
#   the same on every handheld whatever their raw numbers;
# - crisp pixels: the picture is scaled up by SDL2's renderer, nearest
#   neighbour, and fills the screen in its 4:3 shape; the display itself is
#   the firmware's (SDL2 and its KMS/DRM driver come from the device).
: "${SDL12COMPAT_USE_GAME_CONTROLLERS=1}"
: "${SDL12COMPAT_OPENGL_SCALING=0}"
: "${SDL12COMPAT_SCALE_METHOD=nearest}"
export SDL12COMPAT_USE_GAME_CONTROLLERS SDL12COMPAT_OPENGL_SCALING SDL12COMPAT_SCALE_METHOD

exec ./quorvel "$@"
