// Text and picture drawing shared by every screen.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>

// The font sizes, in points: the splash and the menus, play, the win screen.
constexpr Uint8 MENU_FONT_SIZE = 20;
constexpr Uint8 PLAY_FONT_SIZE = 12;
constexpr Uint8 WIN_FONT_SIZE = 40;

// The one open game font, or null when none could be opened (then no text is
// drawn). Replaced only by SetFontSize.
extern TTF_Font* currentFont;

// A text colour; each component 0..255.
struct Rgb {
    Uint8 r;
    Uint8 g;
    Uint8 b;
};

// Every character of the texts the game draws: the menus, Info, Credits, the
// Settings values, the stats, the win screen. A font must draw all of them.
// (A test reads the game's texts and fails on a character missing here.)
constexpr const char GAME_CHARACTERS[] = " !,-./0123456789:ABCDGHIJLMNOPQRSTUVWXYabcdefghiklmnopqrstuvwyz";

// Why font cannot draw the game's texts at size points, or an empty text
// when it can: each of GAME_CHARACTERS must draw some ink unlike that of a
// character the font lacks, and the letters must be neither dot-sized nor
// larger than the screen can use. Caller: SetFontSize, the fuzz target.
std::string FontRefusal(TTF_Font* font, Uint8 size);

// Makes "Quorvel/arial.ttf" at size points the current font and closes the
// one that was current. Only a regular file is opened, and a font must pass
// FontRefusal and FontLayoutRefusal (a file cut short or damaged may open
// and draw nothing, or not every letter, or space its letters so that
// SDL_ttf would write outside a text's picture). A font that cannot be used leaves no current font and
// is reported in one line on standard error, once for as long as it stays
// broken.
void SetFontSize(Uint8 size);

// Draws text (Latin-1) with its top-left corner at (x, y), blended over what
// is already there and clipped to surface. Nothing is drawn without a font or
// for an empty text.
void DrawText(SDL_Surface* surface, const char* text, int x, int y, Uint8 r, Uint8 g, Uint8 b);

// As DrawText, with value written in decimal ("%d").
void DrawNumber(SDL_Surface* surface, int32_t value, int x, int y, Uint8 r, Uint8 g, Uint8 b);

// Copies the w x h rectangle at (srcX, srcY) of source to (dstX, dstY) of
// destination, clipped to both. Returns 0, or a negative value when nothing
// could be copied (a missing picture).
int BlitImage(SDL_Surface* source, SDL_Surface* destination, Sint16 srcX, Sint16 srcY,
              Sint16 dstX, Sint16 dstY, Uint16 w, Uint16 h);

// A fresh colour for highlighted text, drawn from rand(): each component
// 0..254, so 255 never occurs.
Rgb RandomHighlightColour();
