// A level file loaded by the game's own loader as the first level of a run
// (the cell store zero-filled before the load), with the file's bytes kept
// so that what the loader did can be pointed at by line and column.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "maze/level.h"

struct FilePosition {
    int line;    // from 1
    int column;  // from 1, in bytes
};

struct LoadedLevel {
    std::string path;
    std::string text;  // the whole file
    LoadReport report;
    LoadTrace trace;
    LevelRecord level;    // Level after the load
    PlayerRecord player;  // Player after the load
    std::vector<size_t> lineStarts;

    bool Refused() const { return report.failure != LoadFailure::None; }
    // Cells the load wrote: indices 0 .. cellsStored - 1. The rest of the
    // store holds, in the game, whatever an earlier level left there.
    bool Written(int32_t index) const { return index >= 0 && index < report.cellsStored; }
    // The maze as play and view see it: the file's rows and three more.
    int32_t Rows() const { return level.height; }
    FilePosition PositionOf(long offset) const;
};

// Reads path and loads it with the game's loader. Returns null and sets
// *error (e.g. "cannot be read: No such file or directory") when the file
// cannot be read at all.
std::unique_ptr<LoadedLevel> LoadAsFirstLevel(const std::string& path, std::string* error);

// The header fields by name, in file order.
extern const char* const HEADER_FIELD_NAMES[7];
