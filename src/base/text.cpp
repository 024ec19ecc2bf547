#include "base/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "base/files.h"
#include "base/font_layout.h"

TTF_Font* currentFont = nullptr;

namespace {

constexpr const char* FONT_PATH = "Quorvel/arial.ttf";

// The failure last reported, so that a font that stays broken is reported
// once per run, not once per maze; cleared whenever a font opens.
std::string fontFailureReported;

// Why the last font opened was refused (what *why points into).
std::string fontRefusal;

// Where a rendered text has ink.
struct Ink {
    bool any;
    int top;
    int bottom;
};

Ink InkOf(SDL_Surface* rendered) {
    Ink ink{false, 0, 0};
    SDL_LockSurface(rendered);
    for (int y = 0; y < rendered->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rendered->pixels) + y * rendered->pitch);
        for (int x = 0; x < rendered->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], rendered->format, &r, &g, &b, &a);
            if (a == 0) continue;
            if (!ink.any) ink.top = y;
            ink.any = true;
            ink.bottom = y;
            break;
        }
    }
    SDL_UnlockSurface(rendered);
    return ink;
}

bool SameDrawing(SDL_Surface* one, SDL_Surface* other) {
    if (one == nullptr || other == nullptr || one->w != other->w || one->h != other->h) return false;
    SDL_LockSurface(one);
    SDL_LockSurface(other);
    bool same = true;
    for (int y = 0; y < one->h && same; ++y) {
        same = std::memcmp(static_cast<const Uint8*>(one->pixels) + y * one->pitch,
                           static_cast<const Uint8*>(other->pixels) + y * other->pitch,
                           static_cast<size_t>(one->w) * one->format->BytesPerPixel) == 0;
    }
    SDL_UnlockSurface(other);
    SDL_UnlockSurface(one);
    return same;
}

std::string FarTooLarge(int pixels, Uint8 size) {
    return "its letters are up to " + std::to_string(pixels) + " pixels large at " + std::to_string(size) +
           " points, far too large for the screen";
}

// The largest box, in pixels, that the letters of GAME_CHARACTERS and the
// missing letter's stand-in take, from their measures alone: a damaged font
// may make them thousands of pixels wide, far too costly to draw and look at.
int LargestLetterBox(TTF_Font* font) {
    int largest = 0;
    const std::string codes = std::string("\x01") + GAME_CHARACTERS;
    for (const char c : codes) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics(font, static_cast<unsigned char>(c), &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
        largest = std::max({largest, std::max(advance, maxx) - std::min(0, minx), maxy - miny});
    }
    return largest;
}

}  // namespace

std::string FontRefusal(TTF_Font* font, Uint8 size) {
    // Drawing each letter below costs as much as its box: boxes past any
    // the limits below allow are refused before anything is drawn.
    const int box = LargestLetterBox(font);
    if (box > 3 * size) return FarTooLarge(box, size);
    SDL_Color white{};
    white.r = white.g = white.b = 255;
    // What the font draws for a character it does not have (its glyph 0):
    // a character drawn the same way is missing too.
    SDL_Surface* missing = TTF_RenderText_Blended(font, "\x01", white);
    std::string cannot;
    bool anyInk = false;
    int tallest = 0;
    int lineHeight = 0;
    int widest = 0;
    for (const char* c = GAME_CHARACTERS; *c != '\0'; ++c) {
        if (*c == ' ') continue;
        const char text[2] = {*c, '\0'};
        SDL_Surface* glyph = TTF_RenderText_Blended(font, text, white);
        const Ink ink = glyph != nullptr ? InkOf(glyph) : Ink{false, 0, 0};
        if (!ink.any || SameDrawing(glyph, missing)) {
            cannot += *c;
        } else {
            anyInk = true;
            tallest = std::max(tallest, ink.bottom - ink.top + 1);
        }
        if (glyph != nullptr) {
            lineHeight = std::max(lineHeight, glyph->h);
            widest = std::max(widest, glyph->w);
            SDL_FreeSurface(glyph);
        }
    }
    if (missing != nullptr) SDL_FreeSurface(missing);
    if (!anyInk) return "it opens but draws no letters; the file may be cut short";
    if (!cannot.empty()) return "it cannot draw \"" + cannot + "\", which the game's texts use";
    const std::string atSize = " at " + std::to_string(size) + " points";
    // Arial's tallest letters are about as high as the point size.
    if (tallest < std::max(3, size / 3)) {
        return "its letters are at most " + std::to_string(tallest) + " pixels high" + atSize + ", too small to read";
    }
    if (tallest > 2 * size || lineHeight > 3 * size || widest > 3 * size) {
        return FarTooLarge(std::max(tallest, widest), size);
    }
    return "";
}

namespace {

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
    fontRefusal = FontRefusal(font, size);
    if (fontRefusal.empty()) fontRefusal = FontLayoutRefusal(font, FONT_PATH, size);
    if (!fontRefusal.empty()) {
        TTF_CloseFont(font);
        *why = fontRefusal.c_str();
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
