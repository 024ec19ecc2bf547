// The font library of the browser build: the few SDL_ttf calls the game makes,
// drawn by FreeType from the game's own font file. The browser's SDL has
// TTF_* calls of its own that draw with a canvas font named after the file,
// which looks nothing like the desktop. This draws each glyph where SDL_ttf
// 2.0 puts it (its metrics, kerning and blended pixels), so that a screen of
// text in the browser is the desktop's screen.
#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/web/sdl/web_draw.h"
#include "platform/web/sdl/web_sdl.h"

namespace {

constexpr int GLYPH_CACHE = 256;  // one entry per Latin-1 character

// Whole pixels from 26.6 fixed point, rounding as SDL_ttf does.
constexpr int Floor26(FT_Pos x) { return static_cast<int>((x & -64) / 64); }
constexpr int Ceil26(FT_Pos x) { return static_cast<int>(((x + 63) & -64) / 64); }

struct Glyph {
    bool loaded;
    FT_UInt index;
    int minx;      // left edge from the pen, pixels
    int maxx;      // right edge
    int miny;      // bottom, from the baseline up
    int maxy;      // top
    int yoffset;   // top below the font's ascent line
    int advance;
    int width;     // the grey map: width, rows, bytes per row, and the bytes
    int rows;
    int pitch;
    unsigned char* pixels;
};

FT_Library library = nullptr;
int initCount = 0;

}  // namespace

struct _TTF_Font {
    FT_Face face;
    unsigned char* fileBytes;  // FreeType reads the face from here while it is open
    int ascent;
    int descent;
    int height;
    bool kerning;
    std::array<Glyph, GLYPH_CACHE> glyphs;
};

namespace {

// Chooses the Unicode character map, as SDL_ttf does (Latin-1 codes are
// Unicode's first 256).
void ChooseCharacterMap(FT_Face face) {
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        if ((map->platform_id == 3 && map->encoding_id == 1) || (map->platform_id == 3 && map->encoding_id == 0) ||
            (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0) {
            FT_Set_Charmap(face, map);
            return;
        }
    }
}

// Loads and renders the glyph of character c once; null when FreeType fails.
const Glyph* FindGlyph(TTF_Font* font, unsigned char c) {
    Glyph& glyph = font->glyphs[c];
    if (glyph.loaded) return &glyph;
    FT_Face face = font->face;
    glyph.index = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, glyph.index, FT_LOAD_DEFAULT) != 0) return nullptr;
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    glyph.minx = Floor26(metrics.horiBearingX);
    glyph.maxx = glyph.minx + Ceil26(metrics.width);
    glyph.maxy = Floor26(metrics.horiBearingY);
    glyph.miny = glyph.maxy - Ceil26(metrics.height);
    glyph.yoffset = font->ascent - glyph.maxy;
    glyph.advance = Ceil26(metrics.horiAdvance);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    glyph.pixels = nullptr;
    if (glyph.rows > 0 && glyph.pitch > 0) {
        const size_t size = static_cast<size_t>(glyph.pitch) * static_cast<size_t>(glyph.rows);
        glyph.pixels = static_cast<unsigned char*>(std::malloc(size));
        if (glyph.pixels == nullptr) return nullptr;
        std::memcpy(glyph.pixels, bitmap.buffer, size);
    }
    glyph.loaded = true;
    return &glyph;
}

int Kerning(TTF_Font* font, FT_UInt previous, FT_UInt index) {
    if (!font->kerning || previous == 0 || index == 0) return 0;
    FT_Vector delta{};
    FT_Get_Kerning(font->face, previous, index, FT_KERNING_DEFAULT, &delta);
    return static_cast<int>(delta.x >> 6);
}

// The size of the surface SDL_ttf renders text into; false when a glyph
// cannot be loaded.
bool MeasureText(TTF_Font* font, const unsigned char* text, int* w, int* h) {
    int minx = 0, maxx = 0, miny = 0, x = 0;
    FT_UInt previous = 0;
    for (const unsigned char* c = text; *c != 0; ++c) {
        const Glyph* glyph = FindGlyph(font, *c);
        if (glyph == nullptr) return false;
        x += Kerning(font, previous, glyph->index);
        if (x + glyph->minx < minx) minx = x + glyph->minx;
        const int right = x + (glyph->advance > glyph->maxx ? glyph->advance : glyph->maxx);
        if (right > maxx) maxx = right;
        x += glyph->advance;
        if (glyph->miny < miny) miny = glyph->miny;
        previous = glyph->index;
    }
    *w = maxx - minx;
    *h = font->ascent - miny;
    if (*h < font->height) *h = font->height;
    return true;
}

}  // namespace

int TTF_Init() {
    if (initCount == 0 && FT_Init_FreeType(&library) != 0) {
        SDL_SetError("FreeType could not be started");
        return -1;
    }
    ++initCount;
    return 0;
}

int TTF_WasInit() {
    return initCount;
}

void TTF_Quit() {
    if (initCount > 0 && --initCount == 0) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

TTF_Font* TTF_OpenFontRW(SDL_RWops* source, int freesource, int ptsize) {
    long size = 0;
    unsigned char* bytes = initCount > 0 ? WebReadStream(source, &size) : nullptr;
    if (source != nullptr && freesource) SDL_RWclose(source);
    if (bytes == nullptr) return nullptr;
    auto* font = static_cast<TTF_Font*>(std::calloc(1, sizeof(TTF_Font)));
    if (font == nullptr || FT_New_Memory_Face(library, bytes, size, 0, &font->face) != 0) {
        std::free(font);
        std::free(bytes);
        return nullptr;
    }
    font->fileBytes = bytes;
    FT_Face face = font->face;
    if (!FT_IS_SCALABLE(face) || FT_Set_Char_Size(face, 0, ptsize * 64, 0, 0) != 0) {
        TTF_CloseFont(font);
        return nullptr;
    }
    ChooseCharacterMap(face);
    const FT_Fixed scale = face->size->metrics.y_scale;
    font->ascent = Ceil26(FT_MulFix(face->ascender, scale));
    font->descent = Ceil26(FT_MulFix(face->descender, scale));
    font->height = font->ascent - font->descent + 1;  // the baseline row
    font->kerning = FT_HAS_KERNING(face);
    return font;
}

TTF_Font* TTF_OpenFont(const char* file, int ptsize) {
    return TTF_OpenFontRW(SDL_RWFromFile(file, "rb"), 1, ptsize);
}

void TTF_CloseFont(TTF_Font* font) {
    if (font == nullptr) return;
    for (Glyph& glyph : font->glyphs) std::free(glyph.pixels);
    if (font->face != nullptr) FT_Done_Face(font->face);
    std::free(font->fileBytes);
    std::free(font);
}

// A Latin-1 character's box and advance, as SDL_ttf reports them; -1 for
// one the browser build's texts cannot hold or the font cannot load.
int TTF_GlyphMetrics(TTF_Font* font, Uint16 ch, int* minx, int* maxx, int* miny, int* maxy, int* advance) {
    if (font == nullptr || ch > 0xFF) return -1;
    const Glyph* glyph = FindGlyph(font, static_cast<unsigned char>(ch));
    if (glyph == nullptr) return -1;
    if (minx != nullptr) *minx = glyph->minx;
    if (maxx != nullptr) *maxx = glyph->maxx;
    if (miny != nullptr) *miny = glyph->miny;
    if (maxy != nullptr) *maxy = glyph->maxy;
    if (advance != nullptr) *advance = glyph->advance;
    return 0;
}

SDL_Surface* TTF_RenderText_Blended(TTF_Font* font, const char* text, SDL_Color fg) {
    if (font == nullptr || text == nullptr) return nullptr;
    const auto* latin1 = reinterpret_cast<const unsigned char*>(text);
    int width = 0, height = 0;
    if (!MeasureText(font, latin1, &width, &height) || width == 0) return nullptr;
    // The browser's surfaces keep their pixels as bytes R, G, B, A.
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x000000FF, 0x0000FF00,
                                                0x00FF0000, 0xFF000000);
    if (surface == nullptr) return nullptr;
    auto* pixels = reinterpret_cast<unsigned char*>(WebNewSurfacePixels(surface));
    // Every pixel starts as the text colour with no coverage.
    for (int i = 0; i < width * height; ++i) {
        pixels[i * 4] = fg.r;
        pixels[i * 4 + 1] = fg.g;
        pixels[i * 4 + 2] = fg.b;
        pixels[i * 4 + 3] = 0;
    }
    int xstart = 0;
    FT_UInt previous = 0;
    for (const unsigned char* c = latin1; *c != 0; ++c) {
        const Glyph* glyph = FindGlyph(font, *c);
        if (glyph == nullptr) break;
        // FreeType may report a grey map wider than the glyph's box.
        const int columns = glyph->width > glyph->maxx - glyph->minx ? glyph->maxx - glyph->minx : glyph->width;
        xstart += Kerning(font, previous, glyph->index);
        // A first glyph that reaches left of its pen moves the text right.
        if (c == latin1 && glyph->minx < 0) xstart -= glyph->minx;
        for (int row = 0; row < glyph->rows; ++row) {
            const int y = row + glyph->yoffset;
            if (y < 0 || y >= height) continue;
            const unsigned char* source = glyph->pixels + row * glyph->pitch;
            for (int col = 0; col < columns; ++col) {
                const int x = xstart + glyph->minx + col;
                if (x < 0 || x >= width) continue;
                // Coverage of overlapping glyphs combines as SDL_ttf's bitwise or.
                pixels[(y * width + x) * 4 + 3] |= source[col];
            }
        }
        xstart += glyph->advance;
        previous = glyph->index;
    }
    // Left locked: the pixels stay in memory, where the browser build's blit
    // reads them (web_draw.cpp).
    return surface;
}
