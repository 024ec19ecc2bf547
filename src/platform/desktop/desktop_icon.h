// The game's icon: a view down one of its corridors in its own colours (sky,
// black floor, the two wall colours) with the compass arrow on the floor, on
// a tile with rounded corners. The build draws the icon theme's pictures
// with it (tools/generators/make_icon.cpp), the desktop gives it to the window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// The size the window's icon is drawn at; window managers scale it.
constexpr int WINDOW_ICON_SIZE = 64;

// The icon at size x size pixels: R, G, B, A bytes, row after row, the
// corners outside the tile transparent.
std::vector<uint8_t> DrawIcon(int size);

// Gives the window the icon (SDL_WM_SetIcon); a line on standard error if it
// cannot be made.
void SetWindowIcon();
