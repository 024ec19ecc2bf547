// The first-person view: sky, floor and sixty ray-cast wall columns.
//
// Ray k (0..59) looks at the view angle plus 30 - k degrees and is drawn as
// the 6-pixel column x = 6k..6k+5, so the columns from x 324 on fall off the
// 320-pixel screen. A wall at corrected distance D (world units) is a strip
// of half-height PROJECTION_SCALE / D centred on the HORIZON; a D that rounds
// to 0 (a face touched) is drawn as 1, a D beyond 8000 is not drawn. Faces on
// column boundaries are drawn in wall 2, faces on row boundaries in wall 1.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

// The squared distance a ray reports when it leaves the maze: a wall 806
// units away.
constexpr int32_t RAY_MISS = 650000;

// ((SinQ14(30) * 240) / CosQ14(30)) * 64 = 138 * 64.
constexpr int32_t PROJECTION_SCALE = 8832;

// The screen line that parts sky from floor; every wall strip is centred on it.
constexpr int32_t HORIZON = 120;

// Sky (1, 73, 255) above the HORIZON, black floor from it down.
void DrawBackground(SDL_Surface* surface);

// Casts the sixty rays from (x, y) at view angle (any value) over the maze of
// width x height cells and fills their wall strips in colours (wall 1 red,
// green, blue, then wall 2, as WallColours holds them: the game passes
// WallColours, the tools the colours they draw in; the low 8 bits of each
// are used). Allocates nothing and keeps nothing between calls.
void DrawWalls(SDL_Surface* surface, const char* cells, int32_t width, int32_t height,
               int32_t x, int32_t y, int32_t angle, const std::array<int32_t, 6>& colours);

// The steps of the two walks for a ray of angle (0..359), truncated toward
// zero: StepPerColumn is the change of y per column crossed, StepPerRow the
// change of x per row crossed. At 0, 90, 180 and 270 they are fixed values
// that avoid a division by zero (the walk parallel to its boundaries ignores
// its step).
int32_t StepPerColumn(int32_t angle);
int32_t StepPerRow(int32_t angle);

// The walk from column boundary to column boundary (x a multiple of
// CELL_SIZE; "horizontal" because it moves along x) for the ray of angle (0..359) in quadrant (1..4); step is the
// change of y per column (its magnitude is used). It finds the faces that
// lie on column boundaries, drawn in wall 2. Returns the squared distance to
// the wall met, or RAY_MISS.
int32_t CastRayHorizontal(const char* cells, int32_t width, int32_t height, int32_t step,
                          int32_t x, int32_t y, int32_t quadrant, int32_t angle);

// The walk from row boundary to row boundary (y a multiple of CELL_SIZE;
// "vertical": it moves along y);
// step is the change of x per row. It finds the faces on row boundaries,
// drawn in wall 1.
int32_t CastRayVertical(const char* cells, int32_t width, int32_t height, int32_t step,
                        int32_t x, int32_t y, int32_t quadrant, int32_t angle);

// Moves a point from (startX, startY) by (stepX, stepY) while it lies inside
// the maze; returns its squared distance from the origin at the first wall
// cell, or RAY_MISS. A distance beyond 32 bits is reported as INT32_MAX,
// which is farther than any wall that can be drawn.
int32_t TraceRay(const char* cells, int32_t width, int32_t height, int32_t originX,
                 int32_t originY, int32_t stepX, int32_t stepY, int32_t startX, int32_t startY);

// The largest d with d * d <= value, for value >= 0; 0 for negative values.
int32_t IntegerSquareRoot(int32_t value);
