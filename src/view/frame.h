// One frame of play: the view, then the HUD over the bottom 30 lines (a black
// panel with the stats read-out and the compass arrow).
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

// The HUD panel: the bottom 30 lines of the screen, from line PANEL_Y down.
constexpr int32_t PANEL_Y = 210;
constexpr int32_t PANEL_HEIGHT = 30;

// HUD flags, nonzero = shown. Set once at program start (stats off, compass
// on) and changed only by the play loop's toggles.
extern uint8_t showStats;
extern uint8_t showCompass;

// Draws a frame of play from Level, Player and the HUD flags, the walls in
// colours (as DrawWalls takes them). Neither clears nor presents.
void DrawFrame(SDL_Surface* surface, const std::array<int32_t, 6>& colours);

// Draws the arrow toward the goal at (0, 210) when showCompass is on.
void DrawCompass(SDL_Surface* surface);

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
