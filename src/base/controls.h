// The handheld's controls as the game receives them: joystick-0 button
// numbers, and the few key codes that the splash wait and the menus honour.
#pragma once

#include <SDL.h>

constexpr int BUTTON_UP = 0;
constexpr int BUTTON_UP_LEFT = 1;
constexpr int BUTTON_LEFT = 2;
constexpr int BUTTON_DOWN_LEFT = 3;
constexpr int BUTTON_DOWN = 4;
constexpr int BUTTON_DOWN_RIGHT = 5;
constexpr int BUTTON_RIGHT = 6;
constexpr int BUTTON_UP_RIGHT = 7;
constexpr int BUTTON_START = 8;
constexpr int BUTTON_SELECT = 9;
constexpr int BUTTON_R = 10;
constexpr int BUTTON_L = 11;
constexpr int BUTTON_A = 12;
constexpr int BUTTON_B = 13;
constexpr int BUTTON_X = 14;
constexpr int BUTTON_Y = 15;
constexpr int BUTTON_VOLUME_UP = 16;
constexpr int BUTTON_VOLUME_DOWN = 17;
constexpr int BUTTON_CLICK = 18;
constexpr int BUTTON_COUNT = 19;

constexpr SDLKey KEY_CLEAR = SDLK_CLEAR;    // 12: an exit key
constexpr SDLKey KEY_ESCAPE = SDLK_ESCAPE;  // 27: an exit key
constexpr SDLKey KEY_SELECT = SDLK_s;       // 115: select, as button B
constexpr SDLKey KEY_UP = SDLK_UP;          // 273: as button UP
constexpr SDLKey KEY_DOWN = SDLK_DOWN;      // 274: as button DOWN

// True for the two keys that leave the game.
constexpr bool IsExitKey(SDLKey key) {
    return key == KEY_CLEAR || key == KEY_ESCAPE;
}
