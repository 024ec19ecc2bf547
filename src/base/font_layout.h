// Whether a font's spacing keeps every text inside the picture SDL_ttf draws
// it into.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

// Why font, opened from path at size points, would draw some text of
// GAME_CHARACTERS outside its own picture, or an empty text when it cannot.
// SDL_ttf 2.0 sizes a text's picture from where each letter's pen lands, but
// moves the picture right only for the first letter: a later letter that a
// damaged font's advance or kerning puts left of the start is written before
// the picture's pixels. This holds when no letter sends the pen back, and
// none starts left of the pen it follows, for every pair of characters.
// Caller: SetFontSize (through the font check in text.cpp).
std::string FontLayoutRefusal(TTF_Font* font, const char* path, Uint8 size);
