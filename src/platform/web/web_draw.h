// The browser build's drawing: SDL_FillRect and SDL_BlitSurface are done on
// the surfaces' pixels in memory with the desktop's arithmetic (web_draw.cpp);
// the screen reaches the page canvas only here.
#pragma once

#include <SDL.h>

// Called by PlatformPresent once per pass: shows the screen's pixels on the
// page canvas.
void WebPresentScreen(SDL_Surface* screen);
