#include "support/menu_frames.h"

#include <SDL_ttf.h>

#include <cstdio>

#include "base/text.h"
#include "menu/menu_tables.h"
#include "support/fixture.h"

namespace {

constexpr Uint32 WHITE = 0xFFFFFF;
constexpr Uint32 SKY = 0x0149FF;  // the backdrop's sky, as the view draws it

// The rows of a 20-point text drawn at y that hold its letters, above the
// descenders of the line before and below the line after.
constexpr int BAND_TOP = 4;
constexpr int BAND_HEIGHT = 15;
constexpr int BAND_WIDTH = 30;  // narrower than the shortest item, "Info"

int WhiteIn(SDL_Surface* frame, int x, int y, int w, int h) {
    return w * h - CountNot(frame, x, y, w, h, WHITE);
}

int DifferingFrom(SDL_Surface* frame, SDL_Surface* under, int x, int y, int w, int h) {
    int count = 0;
    for (int j = y; j < y + h && j < frame->h; ++j) {
        for (int i = x; i < x + w && i < frame->w; ++i) count += PixelRgb(frame, i, j) != PixelRgb(under, i, j);
    }
    return count;
}

// 0 plain white text, 1 highlighted text, -1 neither.
int TextKind(SDL_Surface* frame, SDL_Surface* backdrop, int x, int y) {
    const int top = y + BAND_TOP;
    if (WhiteIn(frame, x, top, BAND_WIDTH, BAND_HEIGHT) > 0) return 0;
    return DifferingFrom(frame, backdrop, x, top, BAND_WIDTH, BAND_HEIGHT) > 10 ? 1 : -1;
}

// The one highlighted item among places (1-based), or 0 when the items do
// not show exactly one highlighted text with the rest plain.
template <size_t N>
int Highlighted(SDL_Surface* frame, SDL_Surface* backdrop, const std::array<MenuItem, N>& places) {
    int found = 0;
    for (size_t n = 0; n < N; ++n) {
        const int kind = TextKind(frame, backdrop, places[n].x, places[n].y);
        if (kind < 0) return 0;
        if (kind == 1) {
            if (found != 0) return 0;
            found = static_cast<int>(n) + 1;
        }
    }
    return found;
}

// Whether the title is drawn at (110, 0): around its letters the backdrop
// shows unchanged, and its letters are coloured over it.
bool ShowsTitle(SDL_Surface* frame, SDL_Surface* backdrop) {
    const bool started = !TTF_WasInit() && TTF_Init() == 0;
    TTF_Font* font = TTF_OpenFont(QUORVEL_GAME_DIR "/Quorvel/arial.ttf", 20);
    SDL_Surface* title = font != nullptr ? TTF_RenderText_Blended(font, "Quorvel! 3D", SDL_Color{255, 255, 255, 0})
                                         : nullptr;
    int around = 0;
    int aroundShown = 0;
    int letters = 0;
    int lettersColoured = 0;
    if (title != nullptr) {
        SDL_LockSurface(title);
        for (int y = 0; y < title->h; ++y) {
            for (int x = 0; x < title->w; ++x) {
                const Uint8* row = static_cast<const Uint8*>(title->pixels) + y * title->pitch;
                Uint8 r, g, b, a;
                SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], title->format, &r, &g, &b, &a);
                const bool same = PixelRgb(frame, 110 + x, y) == PixelRgb(backdrop, 110 + x, y);
                if (a == 0) {
                    ++around;
                    aroundShown += same;
                } else if (a == 255) {
                    ++letters;
                    lettersColoured += !same && PixelRgb(frame, 110 + x, y) != WHITE;
                }
            }
        }
        SDL_UnlockSurface(title);
        SDL_FreeSurface(title);
    }
    if (font != nullptr) TTF_CloseFont(font);
    if (started) TTF_Quit();
    return around > 0 && aroundShown == around && lettersColoured * 10 > letters * 9;
}

bool Uniform(SDL_Surface* frame, int x, int y, int size) {
    return RectIs(frame, x, y, size, size, PixelRgb(frame, x, y));
}

}  // namespace

SDL_Surface* CopyFrame(SDL_Surface* surface) {
    SDL_Surface* copy = SDL_CreateRGBSurface(SDL_SWSURFACE, surface->w, surface->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (copy != nullptr) SDL_BlitSurface(surface, nullptr, copy, nullptr);
    return copy;
}

SDL_Surface* LoadBackdropReference() {
    SDL_Surface* picture = SDL_LoadBMP(QUORVEL_GAME_DIR "/Quorvel/screenshot.bmp");
    if (picture == nullptr) return nullptr;
    SDL_Surface* copy = CopyFrame(picture);
    SDL_FreeSurface(picture);
    return copy;
}

std::string ShownScreen(SDL_Surface* frame, SDL_Surface* backdrop) {
    // Info and Credits: black with white text, so every pixel is a grey.
    bool allGrey = true;
    for (int y = 0; y < frame->h && allGrey; ++y) {
        for (int x = 0; x < frame->w; ++x) {
            const Uint32 rgb = PixelRgb(frame, x, y);
            if ((rgb >> 16) != (rgb & 0xFF) || ((rgb >> 8) & 0xFF) != (rgb & 0xFF)) {
                allGrey = false;
                break;
            }
        }
    }
    if (allGrey) {
        // Line 5 of Info starts with hyphens at x 0; that of Credits with spaces.
        return CountNot(frame, 0, 84 + BAND_TOP, 60, BAND_HEIGHT, 0x000000) > 0 ? "I" : "C";
    }
    // The menus show the backdrop's walls unchanged but for the texts.
    int walls = 0;
    int shown = 0;
    for (int y = 0; y < frame->h; ++y) {
        for (int x = 0; x < frame->w; ++x) {
            const Uint32 rgb = PixelRgb(backdrop, x, y);
            if (rgb == SKY || rgb == 0) continue;  // only the walls count
            ++walls;
            shown += PixelRgb(frame, x, y) == rgb;
        }
    }
    // and the title in a highlight colour.
    if (shown * 10 < walls * 9 || !ShowsTitle(frame, backdrop)) return "P";
    // The swatches: two plain squares drawn over the backdrop.
    const bool swatchesDrawn = DifferingFrom(frame, backdrop, 305, 50, 15, 15) > 0 ||
                               DifferingFrom(frame, backdrop, 305, 100, 15, 15) > 0;
    if (Uniform(frame, 305, 50, 15) && Uniform(frame, 305, 100, 15) && swatchesDrawn) {
        std::array<MenuItem, SETTINGS_ITEMS> labels{};
        for (int n = 0; n < SETTINGS_ITEMS; ++n) {
            labels[n] = {SETTINGS_LABELS[n], SETTINGS_LABEL_X, SETTINGS_FIRST_Y + SETTINGS_SPACING * n};
        }
        const int item = Highlighted(frame, backdrop, labels);
        return item == 0 ? "S?" : "S" + std::to_string(item);
    }
    const int item = Highlighted(frame, backdrop, MAIN_MENU);
    return item == 0 ? "M?" : "M" + std::to_string(item);
}

::testing::AssertionResult FrameShows(SDL_Surface* frame, SDL_Surface* under, const std::vector<TextSpot>& spots) {
    SDL_Surface* expected = CopyFrame(under);
    std::vector<SDL_Rect> boxes;
    for (const TextSpot& spot : spots) {
        int w = 0;
        int h = 0;
        TTF_SizeText(currentFont, spot.text.c_str(), &w, &h);
        if (spot.highlighted) {
            boxes.push_back({static_cast<Sint16>(spot.x), static_cast<Sint16>(spot.y), static_cast<Uint16>(w),
                             static_cast<Uint16>(h)});
        } else {
            DrawText(expected, spot.text.c_str(), spot.x, spot.y, 255, 255, 255);
        }
    }
    auto inBox = [&](int x, int y) {
        for (const SDL_Rect& box : boxes) {
            if (x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h) return true;
        }
        return false;
    };
    int differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < frame->h; ++y) {
        for (int x = 0; x < frame->w; ++x) {
            if (inBox(x, y) || PixelRgb(frame, x, y) == PixelRgb(expected, x, y)) continue;
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    SDL_FreeSurface(expected);
    if (differing > 0) {
        return ::testing::AssertionFailure() << differing << " pixels differ from the reference, the first at ("
                                             << firstX << ", " << firstY << ")";
    }
    for (size_t n = 0; n < boxes.size(); ++n) {
        const SDL_Rect& box = boxes[n];
        const int clippedW = box.x + box.w > frame->w ? frame->w - box.x : box.w;
        if (DifferingFrom(frame, under, box.x, box.y, clippedW, box.h) < 20) {
            return ::testing::AssertionFailure() << "no highlighted text at (" << box.x << ", " << box.y << ")";
        }
        if (WhiteIn(frame, box.x, box.y + BAND_TOP, clippedW, BAND_HEIGHT) > 0) {
            return ::testing::AssertionFailure() << "white in the highlighted text at (" << box.x << ", " << box.y
                                                 << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<TextSpot> MainMenuSpots(int selected) {
    std::vector<TextSpot> spots = {{"Quorvel! 3D", 110, 0, true}};
    for (int n = 0; n < MAIN_ITEMS; ++n) {
        spots.push_back({MAIN_MENU[n].text, MAIN_MENU[n].x, MAIN_MENU[n].y, n + 1 == selected});
    }
    return spots;
}

std::vector<TextSpot> SettingsSpots(int selected, const std::array<int32_t, 6>& colours) {
    std::vector<TextSpot> spots = {{"Quorvel! 3D", 110, 0, true}};
    for (int n = 0; n < SETTINGS_ITEMS; ++n) {
        char value[16];
        std::snprintf(value, sizeof value, "%d", static_cast<int>(colours[n]));
        const int y = SETTINGS_FIRST_Y + SETTINGS_SPACING * n;
        spots.push_back({SETTINGS_LABELS[n], SETTINGS_LABEL_X, y, n + 1 == selected});
        spots.push_back({value, SETTINGS_VALUE_X, y, n + 1 == selected});
    }
    return spots;
}
