// Draws the desktop icon, quorvel-<N>.png for each size N of the hicolor
// icon theme, into the current folder: a view down one of the game's
// corridors in its own colours (sky, black floor, the two wall colours) with
// the compass arrow on the floor, on a tile with rounded corners. Each size
// is drawn from the shapes themselves, so small icons stay sharp.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/settings.h"
#include "png_file.h"

namespace {

constexpr std::array<int, 7> ICON_SIZES = {16, 24, 32, 48, 64, 128, 256};
constexpr int SUBSAMPLES = 4;  // per pixel and axis

struct Colour {
    double r, g, b;
};

constexpr Colour SKY = {1, 73, 255};
constexpr Colour FLOOR = {0, 0, 0};
constexpr Colour RIM = {70, 70, 84};
constexpr Colour ARROW = {255, 255, 51};

// Wall faces along the corridor take wall 1, the far wall facing the viewer
// wall 2, as the game shades the two orientations.
Colour Wall(int first) {
    return {static_cast<double>(DEFAULT_WALL_COLOURS[first]), static_cast<double>(DEFAULT_WALL_COLOURS[first + 1]),
            static_cast<double>(DEFAULT_WALL_COLOURS[first + 2])};
}

// All shapes in a unit square, u to the right and v down.
constexpr double TILE_INSET = 1.0 / 32;
constexpr double TILE_RADIUS = 0.17;
constexpr double RIM_WIDTH = 0.03;
constexpr double FAR_HALF = 0.12;  // half the side of the far wall

// Distance inside the tile's rounded square: positive inside, in units.
double InsideTile(double u, double v) {
    const double half = 0.5 - TILE_INSET;
    const double dx = std::fabs(u - 0.5) - (half - TILE_RADIUS);
    const double dy = std::fabs(v - 0.5) - (half - TILE_RADIUS);
    if (dx <= 0 || dy <= 0) return std::fmin(half - std::fabs(u - 0.5), half - std::fabs(v - 0.5));
    return TILE_RADIUS - std::sqrt(dx * dx + dy * dy);
}

// The compass arrow pointing up the corridor, its tip at (0.5, 0.62).
bool InArrow(double u, double v) {
    const double x = std::fabs(u - 0.5);
    const bool head = v >= 0.62 && v <= 0.78 && x <= (v - 0.62) * 0.8;
    const bool shaft = v > 0.77 && v <= 0.90 && x <= 0.035;
    return head || shaft;
}

// The colour seen at (u, v) inside the tile.
Colour SceneAt(double u, double v) {
    if (InsideTile(u, v) < RIM_WIDTH) return RIM;
    if (InArrow(u, v)) return ARROW;
    const double x = u - 0.5, y = v - 0.5;
    if (std::fabs(x) <= FAR_HALF && std::fabs(y) <= FAR_HALF) return Wall(3);
    if (std::fabs(x) > std::fabs(y)) return Wall(0);
    return y < 0 ? SKY : FLOOR;
}

std::vector<uint8_t> DrawIcon(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < SUBSAMPLES; ++sy) {
                for (int sx = 0; sx < SUBSAMPLES; ++sx) {
                    const double u = (px + (sx + 0.5) / SUBSAMPLES) / size;
                    const double v = (py + (sy + 0.5) / SUBSAMPLES) / size;
                    if (InsideTile(u, v) < 0) continue;
                    const Colour c = SceneAt(u, v);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    ++covered;
                }
            }
            uint8_t* pixel = &rgba[(static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4];
            if (covered == 0) continue;  // transparent black
            pixel[0] = static_cast<uint8_t>(std::lround(r / covered));
            pixel[1] = static_cast<uint8_t>(std::lround(g / covered));
            pixel[2] = static_cast<uint8_t>(std::lround(b / covered));
            pixel[3] = static_cast<uint8_t>(covered * 255 / (SUBSAMPLES * SUBSAMPLES));
        }
    }
    return rgba;
}

}  // namespace

int main() {
    bool ok = true;
    for (int size : ICON_SIZES) {
        const std::string path = "quorvel-" + std::to_string(size) + ".png";
        std::string why;
        if (!WritePng(path.c_str(), size, size, DrawIcon(size), &why)) {
            std::fprintf(stderr, "quorvel-icon: %s\n", why.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
