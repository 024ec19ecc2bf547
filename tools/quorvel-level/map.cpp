#include "quorvel-level/map.h"

#include <algorithm>
#include <cmath>

#include "base/settings.h"

namespace {

constexpr double PI = 3.14159265358979323846;

struct CellPlace {
    int32_t column;  // from 0
    int32_t row;
    bool inside;     // within the stored rows
};

CellPlace StartCell(const LoadedLevel& loaded) {
    // The start is a cell centre, 64n - 32; the cell is n - 1.
    const int32_t column = (loaded.player.x + 32) / CELL_SIZE - 1;
    const int32_t row = (loaded.player.y + 32) / CELL_SIZE - 1;
    const bool inside = loaded.player.x >= 0 && loaded.player.y >= 0 && column < loaded.level.width && row < loaded.Rows();
    return {column, row, inside};
}

CellPlace GoalCell(const LoadedLevel& loaded) {
    const int32_t column = loaded.level.goalMinX / CELL_SIZE;
    const int32_t row = loaded.level.goalMinY / CELL_SIZE;
    const bool inside = loaded.level.goalMinX >= 0 && loaded.level.goalMinY >= 0 && column < loaded.level.width &&
                        row < loaded.Rows();
    return {column, row, inside};
}

std::string Place(const char* name, const CellPlace& place, char mark) {
    std::string text = std::string(name) + ": column " + std::to_string(place.column + 1) + ", row " +
                       std::to_string(place.row + 1);
    return place.inside ? text + " (" + mark + ")" : text + ", outside the maze";
}

void Fill(SDL_Surface* surface, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, r, g, b));
}

Uint8 Low8(int32_t value) {
    return static_cast<Uint8>(value & 0xFF);
}

}  // namespace

char AngleMark(int32_t angle) {
    constexpr char MARKS[8] = {'>', '/', '^', '\\', '<', '/', 'v', '\\'};
    const int32_t degrees = ((angle % 360) + 360) % 360;
    return MARKS[((degrees + 22) / 45) % 8];
}

std::string MapText(const LoadedLevel& loaded) {
    const LevelRecord& level = loaded.level;
    const CellPlace start = StartCell(loaded);
    const CellPlace goal = GoalCell(loaded);
    const int32_t fileRows = level.height - 3;
    std::string text;
    for (int32_t row = 0; row < level.height; ++row) {
        for (int32_t column = 0; column < level.width; ++column) {
            const int32_t index = column + level.width * row;
            char mark = !loaded.Written(index) ? '?' : level.cells[static_cast<size_t>(index)] == 'X' ? 'X' : '.';
            if (goal.inside && column == goal.column && row == goal.row) mark = 'G';
            if (start.inside && column == start.column && row == start.row) mark = AngleMark(loaded.player.angle);
            text += mark;
        }
        if (row == fileRows) {
            text += "  <- rows " + std::to_string(fileRows + 1) + " to " + std::to_string(fileRows + 3) +
                    " lie below the maze";
        }
        text += '\n';
    }
    text += Place("start", start, AngleMark(loaded.player.angle)) + ", angle " + std::to_string(loaded.player.angle) +
            "; " + Place("goal", goal, 'G');
    if (start.inside && goal.inside && start.column == goal.column && start.row == goal.row) text += ", under the start";
    text += "\nkey: X wall, . open, ? not written by this file (in the game: what an earlier level left there)\n";
    return text;
}

SDL_Surface* MapPicture(const LoadedLevel& loaded, int cellPixels, const std::array<int32_t, 6>& colours) {
    const LevelRecord& level = loaded.level;
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, level.width * cellPixels, level.height * cellPixels, 32,
                                                0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (picture == nullptr) return nullptr;
    const int32_t fileRows = level.height - 3;
    const int face = cellPixels >= 6 ? 2 : 1;
    auto wallAt = [&](int32_t column, int32_t row) {
        return column >= 0 && column < level.width && level.cells[static_cast<size_t>(column + level.width * row)] == 'X';
    };
    for (int32_t row = 0; row < level.height; ++row) {
        for (int32_t column = 0; column < level.width; ++column) {
            const int32_t index = column + level.width * row;
            const int x = column * cellPixels;
            const int y = row * cellPixels;
            if (!loaded.Written(index)) {
                Fill(picture, x, y, cellPixels, cellPixels, 110, 110, 110);
            } else if (level.cells[static_cast<size_t>(index)] == 'X') {
                Fill(picture, x, y, cellPixels, cellPixels, Low8(colours[0]), Low8(colours[1]), Low8(colours[2]));
                // West and east faces are the ones the view draws in wall 2.
                const Uint8 r = Low8(colours[3]), g = Low8(colours[4]), b = Low8(colours[5]);
                if (!wallAt(column - 1, row)) Fill(picture, x, y, face, cellPixels, r, g, b);
                if (!wallAt(column + 1, row)) Fill(picture, x + cellPixels - face, y, face, cellPixels, r, g, b);
            } else if (row < fileRows) {
                Fill(picture, x, y, cellPixels, cellPixels, 40, 40, 40);
            } else {
                Fill(picture, x, y, cellPixels, cellPixels, 28, 28, 52);
            }
        }
    }
    const CellPlace goal = GoalCell(loaded);
    if (goal.inside) {
        Fill(picture, goal.column * cellPixels + 1, goal.row * cellPixels + 1, cellPixels - 2, cellPixels - 2, 0, 200, 0);
    }
    const CellPlace start = StartCell(loaded);
    if (start.inside) {
        const int centreX = start.column * cellPixels + cellPixels / 2;
        const int centreY = start.row * cellPixels + cellPixels / 2;
        const int dot = std::max(1, cellPixels / 3);
        Fill(picture, centreX - dot / 2, centreY - dot / 2, dot, dot, 255, 220, 0);
        const double turn = loaded.player.angle * PI / 180.0;
        for (int step = 1; step <= cellPixels / 2; ++step) {
            const int px = centreX + static_cast<int>(std::lround(step * std::cos(turn)));
            const int py = centreY - static_cast<int>(std::lround(step * std::sin(turn)));
            Fill(picture, px, py, 1, 1, 255, 220, 0);
        }
    }
    return picture;
}
