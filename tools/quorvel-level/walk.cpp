#include "quorvel-level/walk.h"

#include <array>
#include <cstddef>
#include <deque>

std::vector<int32_t> WalkingDistances(const char* cells, int32_t width, int32_t rows,
                                      int32_t column, int32_t row, int32_t openLimit) {
    std::vector<int32_t> distance(static_cast<size_t>(width) * static_cast<size_t>(rows), -1);
    if (column < 0 || column >= width || row < 0 || row >= rows) return distance;
    auto open = [&](int32_t index) { return index < openLimit && cells[index] != 'X'; };
    std::deque<int32_t> queue;
    const int32_t start = column + width * row;
    distance[static_cast<size_t>(start)] = 0;
    queue.push_back(start);
    constexpr std::array<std::array<int32_t, 2>, 4> SIDES = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    while (!queue.empty()) {
        const int32_t here = queue.front();
        queue.pop_front();
        const int32_t x = here % width;
        const int32_t y = here / width;
        for (const auto& side : SIDES) {
            const int32_t nx = x + side[0];
            const int32_t ny = y + side[1];
            if (nx < 0 || nx >= width || ny < 0 || ny >= rows) continue;
            const int32_t next = nx + width * ny;
            if (distance[static_cast<size_t>(next)] >= 0 || !open(next)) continue;
            distance[static_cast<size_t>(next)] = distance[static_cast<size_t>(here)] + 1;
            queue.push_back(next);
        }
    }
    return distance;
}
