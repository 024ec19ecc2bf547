#include "base/font_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstring>

#include "base/text.h"

namespace {

constexpr size_t CHARACTERS = sizeof GAME_CHARACTERS - 1;

struct Metrics {
    int minx;
    int advance;
    FT_UInt index;
};

// Sizes face as SDL_ttf 2.0 does for size points: outlines at 72 dpi; a
// bitmap font takes the size as the number of one of its strikes (the last
// one past the end), its height and width passed in that order.
bool SizeLikeSdlTtf(FT_Face face, Uint8 size) {
    if (FT_IS_SCALABLE(face)) return FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0) == 0;
    if (face->num_fixed_sizes <= 0) return false;
    const int strike = size < face->num_fixed_sizes ? size : face->num_fixed_sizes - 1;
    return FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(face->available_sizes[strike].height),
                              static_cast<FT_UInt>(face->available_sizes[strike].width)) == 0;
}

// SDL_ttf's kerning between two glyphs, whole pixels rounded down.
int Kerning(FT_Face face, FT_UInt left, FT_UInt right) {
    if (!FT_HAS_KERNING(face) || left == 0 || right == 0) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return static_cast<int>(delta.x >= 0 ? delta.x / 64 : -((-delta.x + 63) / 64));
}

std::string Pair(char a, char b) {
    return std::string("\"") + a + b + "\"";
}

}  // namespace

std::string FontLayoutRefusal(TTF_Font* font, const char* path, Uint8 size) {
    std::array<Metrics, CHARACTERS> metrics{};
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return "the font library cannot start";
    FT_Face face = nullptr;
    std::string refusal;
    if (FT_New_Face(library, path, 0, &face) != 0 || !SizeLikeSdlTtf(face, size)) {
        refusal = "not a font the game can read";
    }
    for (size_t i = 0; refusal.empty() && i < CHARACTERS; ++i) {
        const auto code = static_cast<Uint16>(static_cast<unsigned char>(GAME_CHARACTERS[i]));
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics(font, code, &minx, &maxx, &miny, &maxy, &advance) != 0) {
            refusal = "it cannot measure \"" + std::string(1, GAME_CHARACTERS[i]) + "\"";
        }
        metrics[i] = {minx, advance, FT_Get_Char_Index(face, code)};
    }
    for (size_t a = 0; refusal.empty() && a < CHARACTERS; ++a) {
        for (size_t b = 0; refusal.empty() && b < CHARACTERS; ++b) {
            const int step = metrics[a].advance + Kerning(face, metrics[a].index, metrics[b].index);
            if (step < 0 || step + metrics[b].minx < 0) {
                refusal = "its spacing puts " + Pair(GAME_CHARACTERS[a], GAME_CHARACTERS[b]) +
                          " left of where the text starts, which would draw outside the text";
            }
        }
    }
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return refusal;
}
