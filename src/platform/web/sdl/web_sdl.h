// What the browser build adds to the browser's SDL headers, which are SDL 2's
// (web/CMakeLists.txt has every core file include this first):
//   - SDL_RWFromFP with an int for autoclose, as SDL 1.2 declares it;
//   - the whole of a stream in memory, for the font library.
// File streams and BMP loading are the browser build's own (web_rw.cpp).
#pragma once

#include <SDL.h>

#include <cstdio>

#ifdef __cplusplus
SDL_RWops* SDL_RWFromFP(std::FILE* file, int autoclose);

// Reads what is left of stream into a block from malloc (the caller frees
// it) and sets *size; null when it cannot be read or holds nothing.
unsigned char* WebReadStream(SDL_RWops* stream, long* size);
#endif
