// Draws the game's pictures into Quorvel/ of the current folder (the game
// folder): the sixteen compass arrows, the splash picture and the menu
// backdrop. Run by the build after the font is in place.
#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/screen.h"
#include "base/settings.h"
#include "base/text.h"
#include "maze/level.h"
#include "view/arrows.h"
#include "view/raycast.h"

namespace {

constexpr int ARROW_SIZE = 30;
constexpr double PI = 3.14159265358979323846;

SDL_Surface* NewSurface(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
}

void PutPixel(SDL_Surface* surface, int x, int y, Uint32 colour) {
    Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
    reinterpret_cast<Uint32*>(row)[x] = colour;
}

bool Save(SDL_Surface* surface, const char* path) {
    if (SDL_SaveBMP(surface, path) != 0) {
        std::printf("%s: could not write (%s)\n", path, SDL_GetError());
        return false;
    }
    return true;
}

// True when the point (u, v) lies in an arrow pointing toward -v (up), in a
// frame centred on the picture: a triangular head and a shaft.
bool InArrow(double u, double v) {
    bool head = v >= -12.5 && v <= -2.0 && std::fabs(u) <= (v + 12.5) * 0.85;
    bool shaft = v > -2.5 && v <= 11.5 && std::fabs(u) <= 3.0;
    return head || shaft;
}

// An arrow turned clockwise from "up" by degrees, yellow on black, with 4x4
// supersampling for smooth edges.
SDL_Surface* DrawArrow(double degrees) {
    SDL_Surface* arrow = NewSurface(ARROW_SIZE, ARROW_SIZE);
    double turn = degrees * PI / 180.0;
    double c = std::cos(turn);
    double s = std::sin(turn);
    for (int y = 0; y < ARROW_SIZE; ++y) {
        for (int x = 0; x < ARROW_SIZE; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    double px = x + (sx + 0.5) / 4.0 - ARROW_SIZE / 2.0;
                    double py = y + (sy + 0.5) / 4.0 - ARROW_SIZE / 2.0;
                    // Undo the clockwise turn (screen y grows downward).
                    double u = px * c + py * s;
                    double v = -px * s + py * c;
                    if (InArrow(u, v)) ++hits;
                }
            }
            Uint8 level = static_cast<Uint8>(hits * 255 / 16);
            PutPixel(arrow, x, y, SDL_MapRGB(arrow->format, level, level, static_cast<Uint8>(level / 5)));
        }
    }
    return arrow;
}

// A small maze of halls, pillars and side passages, seen through the game's
// own ray caster for the splash picture and the menu backdrop.
constexpr int SCENE_WIDTH = 16;
constexpr std::array<const char*, 10> SCENE = {
    "XXXXXXXXXXXXXXXX",
    "X00000X000000000",
    "X00000X0XXXXXX0X",
    "X00X0000X0000X0X",
    "X000000XX0XX0X0X",
    "X00X000000X00000",
    "X000000XXXX0XXXX",
    "XX0XXX0X00000X0X",
    "X0000X000XX0000X",
    "XXXXXXXXXXXXXXXX",
};

// The view of the scene from (x, y) at angle, in the default wall colours.
void DrawSceneView(SDL_Surface* surface, int32_t x, int32_t y, int32_t angle) {
    std::array<char, MAX_CELLS> cells{};
    for (size_t row = 0; row < SCENE.size(); ++row) {
        std::memcpy(cells.data() + SCENE_WIDTH * row, SCENE[row], SCENE_WIDTH);
    }
    DrawBackground(surface);
    DrawWalls(surface, cells.data(), SCENE_WIDTH, static_cast<int32_t>(SCENE.size()), x, y, angle, DEFAULT_WALL_COLOURS);
}

// Fades the picture to black from line top down to line bottom and keeps it
// black below, so the start-up prompt drawn there reads clearly.
void FadeToBlack(SDL_Surface* surface, int top, int bottom) {
    for (int y = top; y < surface->h; ++y) {
        const int keep = y >= bottom ? 0 : bottom - y;
        for (int x = 0; x < surface->w; ++x) {
            Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
            Uint32 pixel = reinterpret_cast<Uint32*>(row)[x];
            Uint8 r, g, b;
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            const int span = bottom - top;
            PutPixel(surface, x, y,
                     SDL_MapRGB(surface->format, static_cast<Uint8>(r * keep / span),
                                static_cast<Uint8>(g * keep / span), static_cast<Uint8>(b * keep / span)));
        }
    }
}

// Darkens the picture toward its left and right edges and leaves the outer
// strips black, so that the Settings swatches at the right edge stand out
// whatever wall colours they show.
void DarkenEdges(SDL_Surface* surface, int fade, int black) {
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            const int edge = x < surface->w - 1 - x ? x : surface->w - 1 - x;
            if (edge >= black + fade) continue;
            const int keep = edge < black ? 0 : edge - black;
            Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
            Uint32 pixel = reinterpret_cast<Uint32*>(row)[x];
            Uint8 r, g, b;
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            PutPixel(surface, x, y,
                     SDL_MapRGB(surface->format, static_cast<Uint8>(r * keep / fade),
                                static_cast<Uint8>(g * keep / fade), static_cast<Uint8>(b * keep / fade)));
        }
    }
}

// Text with a dark shadow one or two pixels down and right, so that it
// stands out over sky and walls alike.
void DrawShadowedText(SDL_Surface* surface, const char* text, int x, int y, int offset, Uint8 r, Uint8 g,
                      Uint8 b) {
    DrawText(surface, text, x + offset, y + offset, 0, 0, 0);
    DrawText(surface, text, x, y, r, g, b);
}

}  // namespace

int main() {
    SDL_Init(SDL_INIT_VIDEO);
    TTF_Init();
    bool ok = true;

    for (int k = 1; k <= ARROW_COUNT; ++k) {
        char path[40];
        std::snprintf(path, sizeof path, "Quorvel/arrow%d.bmp", k);
        SDL_Surface* arrow = DrawArrow(ArrowDegrees(k));
        ok = Save(arrow, path) && ok;
        SDL_FreeSurface(arrow);
    }

    SDL_Surface* splash = NewSurface(SCREEN_WIDTH, SCREEN_HEIGHT);
    DrawSceneView(splash, 940, 100, 180);  // down a long hall
    FadeToBlack(splash, 160, 198);
    SetFontSize(40);
    DrawShadowedText(splash, "Quorvel! 3D", 52, 40, 2, 255, 220, 40);
    SetFontSize(12);
    DrawShadowedText(splash, "a maze in three dimensions", 84, 92, 1, 255, 255, 255);
    ok = Save(splash, "Quorvel/splash.bmp") && ok;
    SDL_FreeSurface(splash);

    SDL_Surface* backdrop = NewSurface(SCREEN_WIDTH, SCREEN_HEIGHT);
    DrawSceneView(backdrop, 90, 420, 45);  // across a hall of pillars
    DarkenEdges(backdrop, 14, 18);
    ok = Save(backdrop, "Quorvel/screenshot.bmp") && ok;
    SDL_FreeSurface(backdrop);

    if (currentFont != nullptr) TTF_CloseFont(currentFont);
    TTF_Quit();
    SDL_Quit();
    return ok ? 0 : 1;
}
