// The SDL_ttf 2.0 calls the game makes, for the Windows build: they are
// drawn by FreeType in src/platform/web/sdl/web_ttf.cpp, which puts every glyph
// where SDL_ttf 2.0 does (the browser build's frames are checked against the
// desktop's pixel for pixel). SDL_ttf 2.0's own source is no longer in
// Debian's archive to be built for Windows.
#pragma once

#include <SDL.h>

extern "C" {
typedef struct _TTF_Font TTF_Font;
int TTF_Init(void);
int TTF_WasInit(void);
void TTF_Quit(void);
TTF_Font* TTF_OpenFont(const char* file, int ptsize);
TTF_Font* TTF_OpenFontRW(SDL_RWops* source, int freesource, int ptsize);
void TTF_CloseFont(TTF_Font* font);
int TTF_GlyphMetrics(TTF_Font* font, Uint16 ch, int* minx, int* maxx, int* miny, int* maxy, int* advance);
SDL_Surface* TTF_RenderText_Blended(TTF_Font* font, const char* text, SDL_Color fg);
}
