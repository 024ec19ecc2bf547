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

constexpr int32_t CELL_SIZE = 64;    // world units per cell
constexpr int32_t MAX_CELLS = 2048;  // the cell store

struct LevelRecord {
    int32_t width;   // cells per row
    int32_t height;  // the file's rows plus 3: the rows play and view count as inside
    std::array<char, MAX_CELLS> cells;  // cell (i, j) at i + width * j; 'X' is a wall
    int32_t goalX;   // goal centre, world units
    int32_t goalY;
    int32_t goalMinX;  // goal box, all bounds exclusive
    int32_t goalMaxX;
    int32_t goalMinY;
    int32_t goalMaxY;
};

struct PlayerRecord {
    int32_t x;      // world units
    int32_t y;
    int32_t angle;  // whole degrees
};

extern LevelRecord Level;
extern PlayerRecord Player;

// Why a load did not change Level and Player.
enum class LoadFailure {
    None,
    NotOpened,       // the file could not be opened
    NotPositive,     // width or height is 0 or negative
    TooLarge,        // width * (height + 3) is more than the store holds
    OutOfRange,      // a header value does not fit in 32 bits, or its world units would not
};

// What one load did, for the level tool and the tests.
struct LoadReport {
    LoadFailure failure;
    int headerFieldsRead;  // 0..7; fields after the first that did not parse kept their values
    int refusedField;      // the header field (0..6) whose value made the load fail, or -1
    int32_t reads;         // body characters examined: width * (height + 2)
    int32_t readsAtEnd;    // of those, reads past the end of the file
    int32_t cellsStored;   // cells written, from index 0
    long bodyStart;        // file offset of the first body character
};

// Where one load found what it read, for the level tool: filled only when a
// trace is passed to LoadLevelQuietly. Offsets count bytes from the start of
// the file.
struct LoadTrace {
    std::array<int32_t, 7> header;  // the seven values the load worked from (read or kept), before conversion
    std::array<long, 7> fieldStart; // where each header field was looked for, past white space; -1 if not reached
    std::array<int32_t, MAX_CELLS> cellOffset;     // the character stored at each index; a cell stored
                                                   // by a read at the end is the repeated character's
    int32_t cellsBeforeEnd;                        // cells stored before the first read at the end
    std::array<int32_t, MAX_CELLS> droppedOffset;  // each character read and dropped, in order
    int32_t droppedCount;
};

// True for the five characters the loader stores: 'X' (wall) and the floors
// '0', 'x', 'o' and 'O'.
bool IsCellCharacter(int c);

// Fills Level and Player from fileName. A file that cannot be opened draws
// "lvl1.qlv not found!" at the top left of the screen; a level that cannot be
// held safely (see LoadFailure) is refused. Either way Level and Player keep
// what they held, and one line on standard error names the file and why.
void LoadLevel(const char* fileName);

// As LoadLevel, but quiet: no message on the screen or standard error. With
// a trace, also records where each header field and body character was.
LoadReport LoadLevelQuietly(const char* fileName, LoadTrace* trace = nullptr);

// The message line LoadLevel prints for a failed load.
const char* LoadFailureText(LoadFailure failure);
