// The level editor page's view of the game: the level tool's checks, the
// game's own frame and the maze generator, behind a few C calls that the
// page's script reaches in the browser build. Each call that returns text
// returns it in one buffer, valid until the next call of the same function.
#pragma once

#include <cstdint>

extern "C" {

// Checks level file text as `quorvel-level check` does. Returns JSON:
// {"refused":bool, "width":n, "height":n (the file's rows), "steps":n,
//  "errors":n, "warnings":n, "start":[x,y,angle], "goal":[x,y] (world
//  units), "summary":"...", "cells":"X0?..." (the file's rows as loaded: X
//  wall, 0 floor, ? never written), "findings":[{"severity":"error"|"warning",
//  "line":n, "column":n, "message":"..."}...]} (line 0: no one place).
// The checked level stays loaded for EditorRender.
const char* EditorCheck(const char* text);

// Draws the frame of play of the last checked level from (x, y) facing
// angle, as the game would, into a 320x240 RGBA picture (4 bytes a pixel,
// row after row). Returns null when no level is loaded.
const uint8_t* EditorRender(int32_t x, int32_t y, int32_t angle, int32_t stats, int32_t compass);

// A new solvable level's file text, as `quorvel-level new W H --seed S`
// writes it, or "" when the size cannot be made (EditorSizeProblem says why).
const char* EditorNewLevel(int32_t width, int32_t height, uint32_t seed);

// Why a W x H level cannot be generated, or "".
const char* EditorSizeProblem(int32_t width, int32_t height);

// The cell store's rule (LevelTooLarge in maze/level.h), by which the page
// sizes its grid: the most rows a level width wide may have in its file
// (width a whole number; one beyond the store gives less than 1), and the
// cells the store holds.
int32_t EditorMaxStoreHeight(double width);
int32_t EditorStoreCells();

// Loads the wall colours from the settings file and the font and arrow
// pictures from Quorvel/ of the working folder, as the game does. Returns 1
// when the font and the pictures were found.
int32_t EditorLoadAssets();

// The first wall colour in effect, as 0xRRGGBB: the colour the frame of play
// and `quorvel-level map` draw walls in.
int32_t EditorWallColour();
}
