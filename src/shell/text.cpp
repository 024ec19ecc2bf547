#include "shell/text.h"

#include <cstdio>
#include <cstdlib>

TTF_Font* currentFont = nullptr;

namespace {

constexpr const char* FONT_PATH = "Quorvel/arial.ttf";

bool fontFailureReported = false;  // one message per run, not one per maze

}  // namespace

void SetFontSize(Uint8 size) {
    TTF_Font* font = TTF_OpenFont(FONT_PATH, size);
    if (font == nullptr && !fontFailureReported) {
        std::fprintf(stderr, "%s: cannot open the font, so no text will be drawn\n", FONT_PATH);
        fontFailureReported = true;
    }
    if (currentFont != nullptr) TTF_CloseFont(currentFont);
    currentFont = font;
}

void DrawText(SDL_Surface* surface, const char* text, int x, int y, Uint8 r, Uint8 g, Uint8 b) {
    if (currentFont == nullptr || surface == nullptr) return;
    SDL_Color colour{};
    colour.r = r;
    colour.g = g;
    colour.b = b;
    SDL_Surface* rendered = TTF_RenderText_Blended(currentFont, text, colour);
    if (rendered == nullptr) return;  // an empty text has no width
    SDL_Rect destination{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(rendered, nullptr, surface, &destination);
    SDL_FreeSurface(rendered);
}

void DrawNumber(SDL_Surface* surface, int32_t value, int x, int y, Uint8 r, Uint8 g, Uint8 b) {
    char text[16];  // "-2147483648" and its terminator fit with room to spare
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    DrawText(surface, text, x, y, r, g, b);
}

int BlitImage(SDL_Surface* source, SDL_Surface* destination, Sint16 srcX, Sint16 srcY,
              Sint16 dstX, Sint16 dstY, Uint16 w, Uint16 h) {
    if (source == nullptr || destination == nullptr) return -1;
    SDL_Rect sourceRect{srcX, srcY, w, h};
    SDL_Rect destinationRect{dstX, dstY, w, h};
    return SDL_BlitSurface(source, &sourceRect, destination, &destinationRect);
}

Rgb RandomHighlightColour() {
    Rgb colour{};
    colour.r = static_cast<Uint8>(std::rand() % 255);
    colour.g = static_cast<Uint8>(std::rand() % 255);
    colour.b = static_cast<Uint8>(std::rand() % 255);
    return colour;
}
