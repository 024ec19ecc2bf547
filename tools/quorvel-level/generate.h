// `quorvel-level new`: a fresh, solvable level that the game reads whole.
#pragma once

#include <cstdint>
#include <string>

// Why a width x height level cannot be made, or an empty text when it can:
// it must fit the store (width x (height + 3) <= 2048), be read whole with
// LF line ends (height <= 2 x width + 1) and leave room inside its wall
// border for a start and a separate goal (3 x 3 and up, but not 3 x 3).
std::string NewLevelSizeProblem(int64_t width, int64_t height);

// The level file text of a maze of width x height cells, the same for the
// same seed: a wall border, a maze carved by a randomised depth-first walk
// with a few walls knocked through for loops, the start at one end of the
// longest walk found and the goal at the other, facing an open neighbour.
// width and height must pass NewLevelSizeProblem.
std::string NewLevel(int32_t width, int32_t height, uint64_t seed);
