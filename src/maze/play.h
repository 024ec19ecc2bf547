// Playing one maze: the play loop, its movement and the collision test.
#pragma once

#include <cstdint>

enum class PlayOutcome {
    QuitToMenu,  // Start pressed or released
    NewMaze,     // Select pressed
    Won,         // the player stands in the goal box
};

struct Position {
    int32_t x;
    int32_t y;
};

// The position R saved and L jumps back to; kept from maze to maze for the
// whole run, (0, 0) until R is first used.
extern Position savedPosition;

// Loads fileName (LoadLevel) and plays it (PlayLoadedLevel).
PlayOutcome PlayLevel(const char* fileName);

// Called by the maze selection once per maze, once it has loaded the level.
// Plays Level from Player until one of the three outcomes; leaves the
// 20-point font current after QuitToMenu and the 12-point font otherwise.
// Events still queued when Start ends the maze stay queued for the next
// screen.
PlayOutcome PlayLoadedLevel();

// Whether the player may stand at (x, y) in the maze of width x height cells.
// Prints "out" when the point is outside the maze and "whops" when it lies in
// a wall cell, and answers false; every cell but 'X' is open.
bool IsCellOpen(const char* cells, int32_t width, int32_t height, int32_t x, int32_t y);
