// Screenshots on a desktop: numbered BMP files in the folder the game runs in.
#pragma once

#include <SDL.h>

constexpr int MAX_SCREENSHOTS = 999;

// Saves surface as "quorvel-shot-NNN.bmp" in the working directory, NNN the
// first number from 001 whose file does not exist yet (no file is ever
// overwritten), and prints one line on standard error naming the file.
// Returns the number, or 0 when nothing was saved; a failure prints one line
// saying what failed and its cause (no space left, file too large, permission
// denied) and leaves no file behind.
int SaveScreenshot(SDL_Surface* surface);
