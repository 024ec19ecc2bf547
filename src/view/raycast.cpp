#include "view/raycast.h"

#include <algorithm>

#include "base/screen.h"
#include "base/world.h"
#include "view/angles.h"

namespace {

constexpr int32_t RAY_COUNT = 60;
constexpr int32_t COLUMN_WIDTH = 6;
constexpr int32_t MAX_DRAWN_DISTANCE = 8000;
// Start coordinate of a walk that runs parallel to its boundaries: beyond
// every maze, so the walk ends at once.
constexpr int32_t PARALLEL_START = 65000;

int32_t Magnitude(int32_t value) {
    return value < 0 ? -value : value;
}

// A start coordinate far outside the maze (a player placed far away) is kept
// outside it without overflowing: the walk then ends at once either way.
int32_t ClampToInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// |a - b|, capped at 46341, the first value whose square passes INT32_MAX.
int64_t AxisDistance(int32_t a, int32_t b) {
    int64_t distance = int64_t{a} - b;
    if (distance < 0) distance = -distance;
    return distance > 46341 ? 46341 : distance;
}

Uint32 WallColour(SDL_Surface* surface, const std::array<int32_t, 6>& colours, size_t first) {
    return SDL_MapRGB(surface->format, static_cast<Uint8>(colours[first] & 0xFF),
                      static_cast<Uint8>(colours[first + 1] & 0xFF),
                      static_cast<Uint8>(colours[first + 2] & 0xFF));
}

int32_t Quadrant(int32_t f) {
    if (f <= 90) return 1;
    if (f <= 180) return 2;
    if (f <= 270) return 3;
    return 4;
}

}  // namespace

int32_t IntegerSquareRoot(int32_t value) {
    if (value <= 0) return 0;
    // Digit-by-digit root, two bits at a time: exact for every 32-bit value.
    uint32_t remainder = static_cast<uint32_t>(value);
    uint32_t root = 0;
    uint32_t bit = uint32_t{1} << 30;
    while (bit > remainder) bit >>= 2;
    while (bit != 0) {
        if (remainder >= root + bit) {
            remainder -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int32_t>(root);
}

int32_t StepPerColumn(int32_t angle) {
    switch (angle) {
        case 0: case 180: return 0;
        case 90: return -CELL_SIZE;
        case 270: return CELL_SIZE;
        default: return (SinQ14(angle) * CELL_SIZE) / CosQ14(angle);
    }
}

int32_t StepPerRow(int32_t angle) {
    switch (angle) {
        case 90: case 270: return 0;
        case 0: return CELL_SIZE;
        case 180: return -CELL_SIZE;
        default: return (CosQ14(angle) * CELL_SIZE) / SinQ14(angle);
    }
}

void DrawBackground(SDL_Surface* surface) {
    SDL_Rect sky{0, 0, SCREEN_WIDTH, HORIZON};
    SDL_FillRect(surface, &sky, SDL_MapRGB(surface->format, 1, 73, 255));
    SDL_Rect floor{0, HORIZON, SCREEN_WIDTH, SCREEN_HEIGHT - HORIZON};
    SDL_FillRect(surface, &floor, SDL_MapRGB(surface->format, 0, 0, 0));
}

int32_t TraceRay(const char* cells, int32_t width, int32_t height, int32_t originX,
                 int32_t originY, int32_t stepX, int32_t stepY, int32_t startX, int32_t startY) {
    int32_t px = startX;
    int32_t py = startY;
    const int32_t right = CELL_SIZE * width;
    const int32_t bottom = CELL_SIZE * height;
    while (px >= 0 && px < right && py >= 0 && py < bottom) {
        if (cells[width * (py / CELL_SIZE) + px / CELL_SIZE] == 'X') {
            // An eye far outside the maze (a hostile level's start) puts the
            // distance past 32 bits; each axis is capped where its square
            // alone would pass them, so the sum cannot overflow either.
            int64_t dx = AxisDistance(px, originX);
            int64_t dy = AxisDistance(py, originY);
            return ClampToInt32(dx * dx + dy * dy);
        }
        px += stepX;
        py += stepY;
    }
    return RAY_MISS;
}

int32_t CastRayHorizontal(const char* cells, int32_t width, int32_t height, int32_t step,
                          int32_t x, int32_t y, int32_t quadrant, int32_t angle) {
    // The first column boundary ahead: a player within a cell of the 32-bit
    // edge keeps a start outside the maze instead of overflowing.
    const int64_t b = (x / CELL_SIZE) * int64_t{CELL_SIZE};
    const bool east = quadrant == 1 || quadrant == 4;
    const int32_t startX = ClampToInt32(east ? b + CELL_SIZE : b - 1);
    int32_t stepX = east ? CELL_SIZE : -CELL_SIZE;
    int32_t stepY = (quadrant == 1 || quadrant == 2) ? -Magnitude(step) : Magnitude(step);
    int32_t startY;
    if (angle == 90 || angle == 270) {
        startY = PARALLEL_START;
        stepX = 0;
    } else {
        startY = ClampToInt32(int64_t{y} + ((int64_t{x} - startX) * SinQ14(angle)) / CosQ14(angle));
    }
    return TraceRay(cells, width, height, x, y, stepX, stepY, startX, startY);
}

int32_t CastRayVertical(const char* cells, int32_t width, int32_t height, int32_t step,
                        int32_t x, int32_t y, int32_t quadrant, int32_t angle) {
    const int64_t b = (y / CELL_SIZE) * int64_t{CELL_SIZE};
    const bool north = quadrant == 1 || quadrant == 2;
    const int32_t startY = ClampToInt32(north ? b - 1 : b + CELL_SIZE);
    int32_t stepY = north ? -CELL_SIZE : CELL_SIZE;
    int32_t stepX = (quadrant == 1 || quadrant == 4) ? Magnitude(step) : -Magnitude(step);
    int32_t startX;
    if (angle == 0 || angle == 180) {
        startX = PARALLEL_START;
        stepY = 0;
    } else {
        startX = ClampToInt32(int64_t{x} + ((int64_t{y} - startY) * CosQ14(angle)) / SinQ14(angle));
    }
    return TraceRay(cells, width, height, x, y, stepX, stepY, startX, startY);
}

void DrawWalls(SDL_Surface* surface, const char* cells, int32_t width, int32_t height,
               int32_t x, int32_t y, int32_t angle, const std::array<int32_t, 6>& colours) {
    const Uint32 wall1 = WallColour(surface, colours, 0);
    const Uint32 wall2 = WallColour(surface, colours, 3);
    for (int32_t k = 0; k < RAY_COUNT; ++k) {
        const int32_t n = 30 - k;
        const int32_t f = AddAngle(angle, n);
        const int32_t quadrant = Quadrant(f);
        const int32_t h = CastRayHorizontal(cells, width, height, StepPerColumn(f), x, y, quadrant, f);
        const int32_t v = CastRayVertical(cells, width, height, StepPerRow(f), x, y, quadrant, f);
        const bool columnFace = h < v;
        const int32_t d = IntegerSquareRoot(columnFace ? h : v);
        // A player pressed against a face meets it at d = 1, which the
        // correction rounds to 0 off the centre ray: such a column is drawn
        // as at distance 1, so a wall touched never vanishes.
        const int32_t corrected = std::max((d * CosQ14(Magnitude(n))) >> 14, 1);
        if (corrected > MAX_DRAWN_DISTANCE) continue;
        const int32_t half = PROJECTION_SCALE / corrected;
        SDL_Rect strip{static_cast<Sint16>(COLUMN_WIDTH * k), static_cast<Sint16>(HORIZON - half),
                       static_cast<Uint16>(COLUMN_WIDTH), static_cast<Uint16>(2 * half)};
        SDL_FillRect(surface, &strip, columnFace ? wall2 : wall1);
    }
}
