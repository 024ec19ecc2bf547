#include "quorvel-level/generate.h"

#include <algorithm>
#include <array>
#include <vector>

#include "maze/level.h"
#include "quorvel-level/walk.h"

namespace {

// SplitMix64: small, fast and the same everywhere.
struct Random {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
};

struct Grid {
    int32_t width;
    int32_t height;
    std::vector<char> cells;
    char& At(int32_t x, int32_t y) { return cells[static_cast<size_t>(x + width * y)]; }
    bool Open(int32_t x, int32_t y) const {
        return x >= 0 && x < width && y >= 0 && y < height && cells[static_cast<size_t>(x + width * y)] != 'X';
    }
};

constexpr std::array<std::array<int32_t, 2>, 4> SIDES = {{{1, 0}, {0, -1}, {-1, 0}, {0, 1}}};  // 0, 90, 180, 270 degrees

// Rooms are the cells at odd column and row inside the border; the walk
// opens the wall between neighbouring rooms.
void CarveRooms(Grid& grid, Random& random) {
    std::vector<std::array<int32_t, 2>> stack;
    const int32_t roomsX = (grid.width - 1) / 2;
    const int32_t roomsY = (grid.height - 1) / 2;
    const int32_t x0 = 1 + 2 * random.Below(roomsX);
    const int32_t y0 = 1 + 2 * random.Below(roomsY);
    grid.At(x0, y0) = '0';
    stack.push_back({x0, y0});
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        std::array<int32_t, 4> choices{};
        int32_t count = 0;
        for (int32_t s = 0; s < 4; ++s) {
            const int32_t nx = x + 2 * SIDES[static_cast<size_t>(s)][0];
            const int32_t ny = y + 2 * SIDES[static_cast<size_t>(s)][1];
            if (nx >= 1 && nx <= grid.width - 2 && ny >= 1 && ny <= grid.height - 2 && grid.At(nx, ny) == 'X') {
                choices[static_cast<size_t>(count++)] = s;
            }
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const auto& side = SIDES[static_cast<size_t>(choices[static_cast<size_t>(random.Below(count))])];
        grid.At(x + side[0], y + side[1]) = '0';
        grid.At(x + 2 * side[0], y + 2 * side[1]) = '0';
        stack.push_back({x + 2 * side[0], y + 2 * side[1]});
    }
}

// A few walls between two open cells in line are opened, for loops.
void KnockThrough(Grid& grid, Random& random) {
    const int32_t attempts = (grid.width * grid.height) / 24;
    for (int32_t i = 0; i < attempts; ++i) {
        const int32_t x = 1 + random.Below(grid.width - 2);
        const int32_t y = 1 + random.Below(grid.height - 2);
        if (grid.At(x, y) != 'X') continue;
        const bool across = grid.Open(x - 1, y) && grid.Open(x + 1, y) && !grid.Open(x, y - 1) && !grid.Open(x, y + 1);
        const bool along = grid.Open(x, y - 1) && grid.Open(x, y + 1) && !grid.Open(x - 1, y) && !grid.Open(x + 1, y);
        if (across || along) grid.At(x, y) = '0';
    }
}

// With an even width (height) the column (row) next to the border holds no
// rooms; some of its cells beside open ones are opened as alcoves, at least
// one so that a 3-wide or 3-high maze has two open cells.
void OpenEvenEdge(Grid& grid, Random& random) {
    bool opened = false;
    int32_t firstX = -1;
    int32_t firstY = -1;
    for (int32_t y = 1; y <= grid.height - 2; ++y) {
        for (int32_t x = 1; x <= grid.width - 2; ++x) {
            const bool edgeCell = (grid.width % 2 == 0 && x == grid.width - 2) || (grid.height % 2 == 0 && y == grid.height - 2);
            if (!edgeCell || grid.At(x, y) != 'X') continue;
            if (!grid.Open(x - 1, y) && !grid.Open(x, y - 1)) continue;
            if (firstX < 0) {
                firstX = x;
                firstY = y;
            }
            if (random.Below(2) == 0) {
                grid.At(x, y) = '0';
                opened = true;
            }
        }
    }
    if (!opened && firstX >= 0) grid.At(firstX, firstY) = '0';
}

// The open cell farthest from (x, y) by walking; the first in row order on a tie.
int32_t Farthest(const Grid& grid, int32_t x, int32_t y) {
    const std::vector<int32_t> distance =
        WalkingDistances(grid.cells.data(), grid.width, grid.height, x, y, grid.width * grid.height);
    return static_cast<int32_t>(std::max_element(distance.begin(), distance.end()) - distance.begin());
}

}  // namespace

std::string NewLevelSizeProblem(int64_t width, int64_t height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width < 3 || height < 3) {
        return size + " is too small: a level needs a wall border round at least two open cells (3 x 4 or 4 x 3 and up)";
    }
    if (width == 3 && height == 3) {
        return "3 x 3 leaves one open cell inside the wall border, no room for a start and a separate goal; "
               "try 3 x 4 or 4 x 3";
    }
    if (LevelTooLarge(width, height)) {
        return size + " does not fit: width x (height + 3) = " + std::to_string(LevelCells(width, height)) +
               " is more than the " + std::to_string(MAX_CELLS) + " cells the game holds (the largest square level is 43 x 43)";
    }
    if (height > LevelMaxReadHeight(width)) {
        return size + " cannot be read whole: the game reads width x (height + 2) characters, line ends included, "
                      "so a level may be at most 2 x width + 1 = " + std::to_string(LevelMaxReadHeight(width)) + " rows high";
    }
    return "";
}

std::string NewLevel(int32_t width, int32_t height, uint64_t seed) {
    Random random{seed};
    Grid grid{width, height, std::vector<char>(static_cast<size_t>(width * height), 'X')};
    CarveRooms(grid, random);
    OpenEvenEdge(grid, random);
    KnockThrough(grid, random);

    // Start at one end of a long walk and put the goal at the other.
    int32_t some;
    do {
        some = random.Below(width * height);
    } while (grid.cells[static_cast<size_t>(some)] == 'X');
    const int32_t start = Farthest(grid, some % width, some / width);
    const int32_t goal = Farthest(grid, start % width, start / width);
    const int32_t startX = start % width;
    const int32_t startY = start / width;

    std::array<int32_t, 4> facing{};
    int32_t count = 0;
    for (int32_t s = 0; s < 4; ++s) {
        if (grid.Open(startX + SIDES[static_cast<size_t>(s)][0], startY + SIDES[static_cast<size_t>(s)][1])) {
            facing[static_cast<size_t>(count++)] = 90 * s;
        }
    }
    const int32_t angle = facing[static_cast<size_t>(random.Below(count))];

    std::string text;
    for (int32_t value : {width, height, angle, startX + 1, startY + 1, goal % width + 1, goal / width + 1}) {
        text += std::to_string(value) + "\n";
    }
    for (int32_t y = 0; y < height; ++y) {
        text.append(grid.cells.begin() + y * width, grid.cells.begin() + (y + 1) * width);
        text += '\n';
    }
    return text;
}
