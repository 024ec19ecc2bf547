// The screen every room draws into, and the pictures start-up loads for it.
#pragma once

#include <SDL.h>

#include <array>

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;
constexpr int ARROW_COUNT = 16;

// The one 320x240 32-bit video surface every screen is drawn into.
extern SDL_Surface* screen;

// The splash picture until the splash screen is left, then the menu backdrop.
// Null when its file could not be loaded (then nothing is drawn for it).
extern SDL_Surface* backdrop;

// The compass pictures; entry k from "Quorvel/arrow<k+1>.bmp". An entry is
// null when its file could not be loaded.
extern std::array<SDL_Surface*, ARROW_COUNT> arrowImages;
