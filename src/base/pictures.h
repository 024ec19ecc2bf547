// Loading the game's pictures: BMP files that are checked before SDL reads
// them, so that a hostile picture cannot hold the game or exhaust memory.
#pragma once

#include <SDL.h>

#include "base/screen.h"

// No picture may be larger than the screen: nothing beyond 320 x 240 can ever
// be shown, and the check keeps a header that declares millions of pixels
// from allocating gigabytes.
constexpr int MAX_PICTURE_WIDTH = SCREEN_WIDTH;
constexpr int MAX_PICTURE_HEIGHT = SCREEN_HEIGHT;

// Loads the BMP picture at path. Only a regular file is opened (a FIFO is
// never waited on); its header must declare at most 320 x 240 pixels, and an
// uncompressed picture must hold all the bytes its pixels need. Anything else
// gives null and one line on standard error naming the file and why.
// Callers: start-up (splash and backdrop), LoadPictures.
SDL_Surface* LoadPicture(const char* path);

// Loads the sixteen compass pictures "Quorvel/arrow1.bmp" to
// "Quorvel/arrow16.bmp", relative to the working folder, into arrowImages
// (entry k from file k + 1); an entry whose file cannot be loaded is null.
// Returns how many loaded. Callers: start-up, the benchmarks, the fuzz
// targets, the level tool's render.
int LoadPictures();
