// A level file loaded by the game's own loader as the first level of a run
// (the cell store zero-filled before the load), with the file's bytes kept
// so that what the loader did can be pointed at by line and column.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "maze/level.h"
#include "maze/level_link.h"  // MAX_LEVEL_FILE_BYTES: the most of a file the tool reads

struct FilePosition {
    int line;    // from 1
    int column;  // from 1, in bytes
};

struct LoadedLevel {
    std::string path;
    std::string text;     // the file's bytes, at most MAX_LEVEL_FILE_BYTES of them
    bool cutShort;        // the file goes on past text
    LoadReport report;
    LevelRecord level;    // Level after the load
    PlayerRecord player;  // Player after the load
    std::vector<size_t> lineStarts;

    // Where the load found what it read, worked out from text and report.
    std::array<int32_t, HEADER_FIELDS> header;  // the values of the fields that parsed
    std::array<long, HEADER_FIELDS> fieldStart; // where each field was looked for, past white space; -1 if not reached
    std::vector<long> cellOffset;  // the character stored at each index; a cell stored by
                                   // a read at the end is the repeated character's
    int32_t cellsBeforeEnd;        // cells stored before the first read at the end
    std::vector<long> dropped;     // each character read from the file and dropped, in order

    bool Refused() const { return report.failure != LoadFailure::None; }
    // Cells the load wrote: indices 0 .. cellsStored - 1. The rest of the
    // store holds, in the game, whatever an earlier level left there.
    bool Written(int32_t index) const { return index >= 0 && index < report.cellsStored; }
    // The maze as play and view see it: the file's rows and three more.
    int32_t Rows() const { return level.height; }
    FilePosition PositionOf(long offset) const;
};

// Reads path once (a regular file only, at most MAX_LEVEL_FILE_BYTES) and
// loads those bytes with the game's loader. Returns null and sets *error
// (e.g. "cannot be read: not a regular file") when the file cannot be read,
// or when the game would read past what the tool reads.
std::unique_ptr<LoadedLevel> LoadAsFirstLevel(const std::string& path, std::string* error);

// The same for a file's bytes already in memory (the level editor's), named
// path in what the tool says; only the first MAX_LEVEL_FILE_BYTES of text
// count, as if the file were read (a page that reads one byte more tells so
// that the file goes on).
std::unique_ptr<LoadedLevel> LoadTextAsFirstLevel(const std::string& path, std::string text, std::string* error);
