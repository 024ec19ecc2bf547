// The maze and the player's place in it, and the level file loader.
//
// Level file: seven integers, each read as "%i" reads it and separated by any
// white space (width, height, start angle, start column, start row, goal
// column, goal row; columns and rows count from 1), then the body: a stream
// of exactly width * (height + 2) characters, of which 'X' (wall) and '0',
// 'x', 'o', 'O' (floor) are stored one after another as cells, row after row;
// every other character (line ends included) is dropped. Reads past the end
// of the file repeat the last character read.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "base/world.h"

constexpr int HEADER_FIELDS = 7;

// The cells a maze width wide with height rows in its file takes in the
// store: its rows and the three more that play and the view count as inside.
// In 64 bits, so that no header's values overflow it.
constexpr int64_t LevelCells(int64_t width, int64_t height) {
    return width * (height + 3);
}

// The store's one rule: a maze fits when width x (height + 3) <= MAX_CELLS.
// The loader refuses a header by it (TooLarge), the level tool checks and
// makes levels by it, and the level editor sizes its grid by it.
constexpr bool LevelTooLarge(int64_t width, int64_t height) {
    return LevelCells(width, height) > MAX_CELLS;
}

// The most rows a maze of width (1 or more) may have in its file.
constexpr int64_t LevelMaxHeight(int64_t width) {
    return MAX_CELLS / width - 3;
}

// The whole-read rule: the loader reads width x (height + 2) body characters,
// line ends included, so a file is read whole only up to this many rows: 2 x
// width + 1 with LF line ends (a row and its line end cost width + 1 reads),
// width + 1 with CR LF (width + 2 reads a row). The level tool's check and
// new and the level editor all hold a level to it.
constexpr int64_t LevelMaxReadHeight(int64_t width, bool crLf = false) {
    return crLf ? width + 1 : 2 * width + 1;
}

// The header fields by name, in file order.
constexpr std::array<const char*, HEADER_FIELDS> HEADER_FIELD_NAMES = {
    "width", "height", "start angle", "start column", "start row", "goal column", "goal row"};

// The game's maze and player, which play moves through and draws.
extern LevelRecord Level;
extern PlayerRecord Player;

// Why a load did not change Level and Player.
enum class LoadFailure {
    None,
    NotOpened,       // the file could not be opened (or is not a regular file)
    NotANumber,      // the header ends, or a header field does not parse, before all seven values
    NotPositive,     // width or height is 0 or negative
    TooLarge,        // width * (height + 3) is more than the store holds
    OutOfRange,      // a header value does not fit in 32 bits, or its world units would not
};

// What one load did, for the maze selection, the level tool and the tests.
struct LoadReport {
    LoadFailure failure;
    const char* openProblem;  // NotOpened: why, e.g. "No such file or directory", "not a regular file"
    bool missing;             // NotOpened because there is no such file
    int headerFieldsRead;  // 0..7: the header fields that parsed, in order
    int refusedField;      // the header field (0..6) whose value made the load fail, or -1
    int32_t reads;         // body characters examined: width * (height + 2)
    int32_t readsAtEnd;    // of those, reads past the end of the file
    int32_t cellsStored;   // cells written, from index 0
    long bodyStart;        // offset of the first body character, from where the read began
};

// True for the five characters the loader stores: 'X' (wall) and the floors
// '0', 'x', 'o' and 'O'.
bool IsCellCharacter(int c);

// Fills Level and Player from fileName. A file that cannot be opened (or is
// not a regular file) draws "lvl1.qlv not found!" at the top left of the
// screen; a header that does not give seven values that can be held safely
// (see LoadFailure) is refused. Either way Level and Player keep what they
// held, and ReportLoadFailure says why on standard error.
void LoadLevel(const char* fileName);

// As LoadLevel, but quiet: no message on the screen or standard error. The
// maze selection's load, which says itself what it passes over.
LoadReport LoadLevelQuietly(const char* fileName);

// As LoadLevelQuietly, from an open stream at its current position (the
// level tool loads the bytes it has read, so that it reads a file once).
LoadReport LoadLevelFrom(std::FILE* file);

// Writes the one line for a failed load to standard error, naming the file
// and, for a refused header, the field: "Quorvel/lvl3.qlv: refused: ...".
void ReportLoadFailure(const char* fileName, const LoadReport& report);

// The words of the line for a failure, e.g. "refused: a header value is too large".
const char* LoadFailureText(LoadFailure failure);
