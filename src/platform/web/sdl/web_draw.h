// The browser build's drawing: SDL_FillRect and SDL_BlitSurface are done on
// the surfaces' pixels in memory with the desktop's arithmetic (web_draw.cpp);
// the screen reaches the page canvas only here.
#pragma once

#include <SDL.h>

// Called by PlatformPresent once per pass: shows the screen's pixels on the
// page canvas.
void WebPresentScreen(SDL_Surface* screen);

// The pixels in memory of a surface just made, all of which the caller is to
// write: marked locked as every surface here is (web_draw.cpp), without
// SDL_LockSurface's read of its blank canvas, which costs a text a pass more
// than drawing it.
Uint32* WebNewSurfacePixels(SDL_Surface* surface);
