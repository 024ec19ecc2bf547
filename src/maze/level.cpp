#include "maze/level.h"

#include <cstdio>

#include "shell/game.h"
#include "shell/scan.h"
#include "shell/text.h"

LevelRecord Level = {};
PlayerRecord Player = {};

namespace {

constexpr int HEADER_FIELDS = 7;

// A 1-based column or row n becomes world units as 64n - 64, 64n - 32 and
// 64n; all three must fit in 32 bits.
bool FitsWorldUnits(int32_t n) {
    int64_t low = int64_t{CELL_SIZE} * n - CELL_SIZE;
    int64_t high = int64_t{CELL_SIZE} * n;
    return low >= INT32_MIN && high <= INT32_MAX;
}

LoadReport ReadLevel(std::FILE* file, LoadTrace* trace) {
    LoadReport report{};
    report.refusedField = -1;
    // Fields that do not parse keep what the records held, as the formatted
    // read leaves them; they are converted all the same.
    std::array<int32_t, HEADER_FIELDS> header = {Level.width, Level.height, Player.angle, Player.x,
                                                 Player.y, Level.goalX, Level.goalY};
    if (trace != nullptr) trace->fieldStart.fill(-1);
    for (int i = 0; i < HEADER_FIELDS; ++i) {
        int32_t& field = header[i];
        if (trace != nullptr) {
            SkipWhiteSpace(file);
            trace->fieldStart[i] = std::ftell(file);
        }
        ScanResult result = ScanInteger(file, &field);
        if (result == ScanResult::OutOfRange) {
            if (trace != nullptr) trace->header = header;
            report.failure = LoadFailure::OutOfRange;
            report.refusedField = i;
            return report;
        }
        if (result != ScanResult::Read) break;
        ++report.headerFieldsRead;
        SkipWhiteSpace(file);
    }
    report.bodyStart = std::ftell(file);
    if (trace != nullptr) trace->header = header;
    const int32_t width = header[0];
    const int32_t rows = header[1];
    if (width <= 0 || rows <= 0) {
        report.failure = LoadFailure::NotPositive;
        report.refusedField = width <= 0 ? 0 : 1;
        return report;
    }
    if (int64_t{width} * (int64_t{rows} + 3) > MAX_CELLS) {
        report.failure = LoadFailure::TooLarge;
        report.refusedField = 1;
        return report;
    }
    for (int i = 3; i < HEADER_FIELDS; ++i) {
        if (!FitsWorldUnits(header[i])) {
            report.failure = LoadFailure::OutOfRange;
            report.refusedField = i;
            return report;
        }
    }

    Level.width = width;
    Level.height = rows + 3;
    Player.angle = header[2];
    Player.x = CELL_SIZE * header[3] - CELL_SIZE / 2;
    Player.y = CELL_SIZE * header[4] - CELL_SIZE / 2;
    Level.goalMinX = CELL_SIZE * header[5] - CELL_SIZE;
    Level.goalMaxX = CELL_SIZE * header[5];
    Level.goalX = CELL_SIZE * header[5] - CELL_SIZE / 2;
    Level.goalMinY = CELL_SIZE * header[6] - CELL_SIZE;
    Level.goalMaxY = CELL_SIZE * header[6];
    Level.goalY = CELL_SIZE * header[6] - CELL_SIZE / 2;

    // The body: (height + 2) * width single-character reads. A read at the end
    // of the file keeps the character of the read before it.
    report.reads = width * (Level.height - 1);
    int last = EOF;
    int32_t n = 0;
    int32_t offset = static_cast<int32_t>(report.bodyStart);  // of the character last read
    for (int32_t k = 0; k < report.reads; ++k) {
        int c = std::getc(file);
        const bool atEnd = c == EOF;
        if (atEnd) {
            if (report.readsAtEnd == 0 && trace != nullptr) trace->cellsBeforeEnd = n;
            ++report.readsAtEnd;
            c = last;
        } else {
            offset = static_cast<int32_t>(report.bodyStart) + k;
        }
        last = c;
        if (IsCellCharacter(c)) {
            if (trace != nullptr) trace->cellOffset[n] = offset;
            Level.cells[n++] = static_cast<char>(c);
        } else if (trace != nullptr && !atEnd) {
            trace->droppedOffset[trace->droppedCount++] = offset;
        }
    }
    report.cellsStored = n;
    if (trace != nullptr && report.readsAtEnd == 0) trace->cellsBeforeEnd = n;
    return report;
}

}  // namespace

bool IsCellCharacter(int c) {
    return c == 'X' || c == '0' || c == 'x' || c == 'o' || c == 'O';
}

const char* LoadFailureText(LoadFailure failure) {
    switch (failure) {
        case LoadFailure::None: return "loaded";
        case LoadFailure::NotOpened: return "cannot be opened";
        case LoadFailure::NotPositive: return "refused: its width and height must be 1 or more";
        case LoadFailure::TooLarge: return "refused: width x (height + 3) is more than the 2048 cells a maze may hold";
        case LoadFailure::OutOfRange: return "refused: a header value is too large";
    }
    return "refused";
}

LoadReport LoadLevelQuietly(const char* fileName, LoadTrace* trace) {
    std::FILE* file = std::fopen(fileName, "r");
    if (file == nullptr) {
        LoadReport report{};
        report.failure = LoadFailure::NotOpened;
        report.refusedField = -1;
        return report;
    }
    if (trace != nullptr) *trace = LoadTrace{};
    LoadReport report = ReadLevel(file, trace);
    std::fclose(file);
    return report;
}

void LoadLevel(const char* fileName) {
    LoadReport report = LoadLevelQuietly(fileName);
    if (report.failure == LoadFailure::None) return;
    if (report.failure == LoadFailure::NotOpened) {
        DrawText(screen, "lvl1.qlv not found!", 0, 0, 255, 255, 255);
    }
    std::fprintf(stderr, "%s: %s\n", fileName, LoadFailureText(report.failure));
}
