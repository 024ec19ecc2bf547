// `quorvel-level map`: the maze as the game holds it after loading, seen
// from above, as text or as a picture.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "quorvel-level/loaded.h"

// The start's mark for a view angle (any value): > ^ < v within 22 degrees
// of an axis, / or \ for the diagonals between.
char AngleMark(int32_t angle);

// One line per stored row (the file's rows and the three below them): X
// wall, . open, ? not written by this file, the start's AngleMark, G goal;
// then a line naming start and goal and a key.
std::string MapText(const LoadedLevel& loaded);

// The same top view, cellPixels square pixels per cell: walls in wall 1 with
// the faces that show wall 2 in the game (west and east) in wall 2, floor
// dark grey (darker and bluish below the maze), unwritten cells mid grey,
// the goal green, the start a yellow dot with a line toward its angle.
// Walls in colours (as WallColours holds them). The caller frees the surface.
SDL_Surface* MapPicture(const LoadedLevel& loaded, int cellPixels, const std::array<int32_t, 6>& colours);
