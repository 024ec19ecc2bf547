// The program's spine: start-up, the pictures, and the way out.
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

// Start-up: the screen, the pictures (backdrop holds the splash picture),
// the font library, the settings and the 20-point font, then the start-up
// line. The first step of GameMain; the browser build's one-level play from
// the level editor starts the same way, without the splash screen.
void StartUp();

// The whole run: start-up, splash screen, menus, exit. Never returns: the
// run ends through QuitGame, or with status 1 through PlatformQuit when no
// video surface was granted.
[[noreturn]] void GameMain();

// The one way out of a run: the menu's Quit, an exit key at the splash screen
// and the window's close button all end here. Leaves to the system menu
// (ExitToSystemMenu); where that cannot be started, ends the program with
// status 0 through PlatformQuit.
[[noreturn]] void QuitGame();

// Releases the backdrop and the font, shuts the font library down and replaces
// the process with the system menu program. Returns only when that program
// cannot be started; the backdrop and the font must not be used after it.
// Called only by QuitGame.
void ExitToSystemMenu();
