// The level editor page's view of the game: the level tool's checks, the
// game's own frame and the maze generator, behind a few C calls that the
// page's script reaches in the browser build. Each call that returns text
// returns it in one buffer, valid until the next call of the same function.
#pragma once

#include <cstdint>

// The most EditorBytes holds: a link of the longest level file, and more.
constexpr int32_t EDITOR_MAX_BYTES = 262144;

extern "C" {

// Room for size bytes that the page writes in before a call that reads them
// (EditorCheck, EditorLink, EditorReadLink); returns where, or null for a
// size below 0 or above EDITOR_MAX_BYTES. Valid until the next call of any
// of these four.
uint8_t* EditorBytes(int32_t size);

// Checks the size bytes at EditorBytes as `quorvel-level check` checks a
// file of them; as the tool, it looks at no more than 65536, and a page that
// hands over one byte more says so that the file goes on. Returns JSON:
// {"refused":bool, "width":n, "height":n (the file's rows), "steps":n,
//  "errors":n, "warnings":n, "start":[x,y,angle], "goal":[x,y] (world
//  units), "summary":"...", "cells":"X0?..." (the file's rows as loaded: X
//  wall, 0 floor, ? never written), "findings":[{"severity":"error"|"warning",
//  "line":n, "column":n, "message":"..."}...]} (line 0: no one place).
// The checked level stays loaded for EditorRender.
const char* EditorCheck(int32_t size);

// The level link ("#level=...") of the size bytes at EditorBytes, as
// `quorvel-level share` prints it for a file of those bytes.
const char* EditorLink(int32_t size);

// Reads the level link of size characters at EditorBytes (the page's address
// from '#'). Returns the size of the level file it carries, whose bytes are
// then at EditorBytes, or -1 (EditorLinkProblem then says why).
int32_t EditorReadLink(int32_t size);

// Why the last EditorReadLink gave -1, in words that follow "This link".
const char* EditorLinkProblem();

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

// The whole-read rule (LevelMaxReadHeight in maze/level.h): the most rows a
// level width wide may have and still be read whole, with LF line ends (crLf
// 0) or CR LF (1); no limit for a width below 1.
int32_t EditorMaxReadHeight(double width, int32_t crLf);

// The page's other limits, the game's: world units per cell (CELL_SIZE), the
// most of a file the game and the tool read (MAX_LEVEL_FILE_BYTES) and the
// most EditorBytes holds (EDITOR_MAX_BYTES).
int32_t EditorCellSize();
int32_t EditorMaxFileBytes();
int32_t EditorMaxBytes();

// Loads the wall colours from the settings file and the font and arrow
// pictures from Quorvel/ of the working folder, as the game does. Returns 1
// when the font and the pictures were found.
int32_t EditorLoadAssets();

// The first wall colour in effect, as 0xRRGGBB: the colour the frame of play
// and `quorvel-level map` draw walls in.
int32_t EditorWallColour();
}
