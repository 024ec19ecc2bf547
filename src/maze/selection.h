// A game: random mazes one after another, and the win screen between them.
#pragma once

#include <SDL.h>

#include <string>

constexpr int LEVEL_COUNT = 25;

// The file of level n (0..LEVEL_COUNT - 1) in the game folder: "Quorvel/lvl<n>.qlv".
std::string LevelFileName(int n);

// Called by the main menu's "Play". Plays random levels 0..24 (those whose
// files open as regular files and whose headers the loader takes) until the
// player quits to the menu; returns with the 20-point font current. When no
// level can be played at all, says so in one line and returns.
void PlayRandomMaze();

// The flickering "You WIN!" screen; returns after the pass in which any
// button was pressed.
void ShowWinScreen(SDL_Surface* surface);
