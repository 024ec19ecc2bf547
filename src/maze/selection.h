// A game: random mazes one after another, and the win screen between them.
#pragma once

#include <SDL.h>

constexpr int LEVEL_COUNT = 25;

// Called by the main menu's "Play". Plays random levels 0..24 (those whose
// files open as regular files and whose headers the loader takes) until the
// player quits to the menu; returns with the 20-point font current. When no
// level can be played at all, says so in one line and returns.
void PlayRandomMaze();

// The flickering "You WIN!" screen; returns after the pass in which any
// button was pressed.
void ShowWinScreen(SDL_Surface* surface);
