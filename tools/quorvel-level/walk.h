// Walking through a maze as the player can: from cell to cell across a
// shared side (never diagonally), into any cell that is not 'X'.
#pragma once

#include <cstdint>
#include <vector>

// The fewest cell moves from cell (column, row), both from 0, to every cell
// of the width x rows store; -1 for cells that cannot be reached. The start
// cell itself may be a wall (the player can step out of one). Cells at index
// openLimit and beyond count as walls.
std::vector<int32_t> WalkingDistances(const char* cells, int32_t width, int32_t rows,
                                      int32_t column, int32_t row, int32_t openLimit);
