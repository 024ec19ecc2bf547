// The maze and the player's place in it, as records: what the view draws and
// play moves. The loader fills the game's own (Level, Player in maze/level.h).
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t CELL_SIZE = 64;    // world units per cell
constexpr int32_t MAX_CELLS = 2048;  // the cell store

struct LevelRecord {
    int32_t width;   // cells per row
    int32_t height;  // the file's rows plus 3: the rows play and view count as inside
    std::array<char, MAX_CELLS> cells;  // cell (i, j) at i + width * j; 'X' is a wall
    int32_t goalX;   // goal centre, world units
    int32_t goalY;
    int32_t goalMinX;  // goal box, all bounds exclusive
    int32_t goalMaxX;
    int32_t goalMinY;
    int32_t goalMaxY;
};

struct PlayerRecord {
    int32_t x;      // world units
    int32_t y;
    int32_t angle;  // whole degrees
};
