#include "base/text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/files.h"

TTF_Font* currentFont = nullptr;

namespace {

constexpr const char* FONT_PATH = "Quorvel/arial.ttf";

// The failure last reported, so that a font that stays broken is reported
// once per run, not once per maze; cleared whenever a font opens.
std::string fontFailureReported;

// A font file cut short can still open and then draw nothing at all: a font
// counts only once it has drawn a test letter with some ink in it.
bool FontDraws(TTF_Font* font) {
    SDL_Color white{};
    white.r = white.g = white.b = 255;
    SDL_Surface* letter = TTF_RenderText_Blended(font, "X", white);
    if (letter == nullptr) return false;
    bool inked = false;
    SDL_LockSurface(letter);
    for (int y = 0; y < letter->h && !inked; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(letter->pixels) + y * letter->pitch);
        for (int x = 0; x < letter->w && !inked; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], letter->format, &r, &g, &b, &a);
            inked = a != 0;
        }
    }
    SDL_UnlockSurface(letter);
    SDL_FreeSurface(letter);
    return inked;
}

TTF_Font* OpenFont(Uint8 size, const char** why) {
    std::FILE* file = OpenRegularFile(FONT_PATH, why);  // a FIFO must not hold the game
    if (file == nullptr) return nullptr;
    SDL_RWops* stream = SDL_RWFromFP(file, 1);
    if (stream == nullptr) {
        std::fclose(file);
        *why = "cannot be read";
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontRW(stream, 1, size);
    if (font == nullptr) {
        *why = "not a font the game can read";
        return nullptr;
    }
    if (!FontDraws(font)) {
        TTF_CloseFont(font);
        *why = "it opens but draws no letters; the file may be cut short";
        return nullptr;
    }
    return font;
}

}  // namespace

void SetFontSize(Uint8 size) {
    const char* why = nullptr;
    TTF_Font* font = OpenFont(size, &why);
    if (font == nullptr && fontFailureReported != why) {
        std::fprintf(stderr, "%s: cannot use the font (%s), so no text will be drawn\n", FONT_PATH, why);
    }
    fontFailureReported = font == nullptr ? why : "";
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
