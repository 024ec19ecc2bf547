// One frame of play: the view, then the HUD over the bottom 30 lines (a black
// panel with the stats read-out and the compass arrow).
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "base/world.h"

// The HUD panel: the bottom 30 lines of the screen, from line PANEL_Y down.
constexpr int32_t PANEL_Y = 210;
constexpr int32_t PANEL_HEIGHT = 30;

// Where the "View:" label and the angle below it stand in the stats. The
// position values beside "X:" and "Y:" start at x 44; a level file may put
// the start anywhere whose world units fit in 32 bits, so a position may be
// as wide as "-2147483616" (74 pixels in the 12-point font, to x 118). The
// label stands past that, so that no position runs under it, and the angle
// (as wide as "-2147483648" from a level file's start angle) still fits in
// the panel below it.
constexpr int32_t VIEW_LABEL_X = 124;
constexpr int32_t VIEW_VALUE_X = VIEW_LABEL_X + 4;

// HUD flags, nonzero = shown. They start with stats off and compass on; in the
// game only the play loop's toggles change them (the level tool's render sets
// them as asked).
extern uint8_t showStats;
extern uint8_t showCompass;

// Draws a frame of play of level seen by player, with the HUD flags, the
// walls in colours (as DrawWalls takes them). Neither clears nor presents.
void DrawFrame(SDL_Surface* surface, const LevelRecord& level, const PlayerRecord& player,
               const std::array<int32_t, 6>& colours);

// Draws the arrow from player toward level's goal at (0, 210) when
// showCompass is on.
void DrawCompass(SDL_Surface* surface, const LevelRecord& level, const PlayerRecord& player);

// The direction from (x, y) to (goalX, goalY) as one of sixteen sectors of
// about 22.5 degrees, 1..16, rising clockwise on the map from straight toward
// row 0: 1..4 between -y and +x, 5..8 between +x and +y, 9..12 between +y and
// -x, 13..16 between -x and -y. Within each quarter the sectors are split
// where one axis distance is half the other and where the two are equal. A
// goal exactly on an axis falls in the last sector of the quarter before it
// (straight toward row 0 is 16, toward +x is 4).
int32_t CompassSector(int32_t x, int32_t y, int32_t goalX, int32_t goalY);

// The arrow picture (0..15) that DrawCompass shows for a sector and a view
// angle. Picture i is drawn pointing 22.5 * (i - 1) degrees clockwise from
// straight up, that is, from straight ahead.
int32_t CompassPicture(int32_t sector, int32_t viewAngle);
