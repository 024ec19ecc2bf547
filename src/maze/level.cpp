#include "maze/level.h"

#include <cerrno>

#include "base/files.h"
#include "base/scan.h"
#include "base/screen.h"
#include "base/text.h"

LevelRecord Level = {};
PlayerRecord Player = {};

namespace {

using Header = std::array<int32_t, HEADER_FIELDS>;

// A 1-based column or row n becomes world units as 64n - 64, 64n - 32 and
// 64n; all three must fit in 32 bits.
bool FitsWorldUnits(int32_t n) {
    int64_t low = int64_t{CELL_SIZE} * n - CELL_SIZE;
    int64_t high = int64_t{CELL_SIZE} * n;
    return low >= INT32_MIN && high <= INT32_MAX;
}

LoadReport Refused(LoadReport report, LoadFailure failure, int field) {
    report.failure = failure;
    report.refusedField = field;
    return report;
}

// Reads the seven values and the white space after them, and checks that
// the maze they give can be held; writes nothing.
LoadReport ReadHeader(std::FILE* file, Header* header) {
    LoadReport report{};
    report.refusedField = -1;
    const long start = std::ftell(file);
    for (int i = 0; i < HEADER_FIELDS; ++i) {
        const ScanResult result = ScanInteger(file, &(*header)[i]);
        if (result == ScanResult::OutOfRange) return Refused(report, LoadFailure::OutOfRange, i);
        if (result != ScanResult::Read) return Refused(report, LoadFailure::NotANumber, i);
        ++report.headerFieldsRead;
        SkipWhiteSpace(file);
    }
    report.bodyStart = std::ftell(file) - start;
    const int32_t width = (*header)[0];
    const int32_t rows = (*header)[1];
    if (width <= 0 || rows <= 0) return Refused(report, LoadFailure::NotPositive, width <= 0 ? 0 : 1);
    if (LevelTooLarge(width, rows)) return Refused(report, LoadFailure::TooLarge, 1);
    for (int i = 3; i < HEADER_FIELDS; ++i) {
        if (!FitsWorldUnits((*header)[i])) return Refused(report, LoadFailure::OutOfRange, i);
    }
    return report;
}

void StoreHeader(const Header& header) {
    Level.width = header[0];
    Level.height = header[1] + 3;
    Player.angle = header[2];
    Player.x = CELL_SIZE * header[3] - CELL_SIZE / 2;
    Player.y = CELL_SIZE * header[4] - CELL_SIZE / 2;
    Level.goalMinX = CELL_SIZE * header[5] - CELL_SIZE;
    Level.goalMaxX = CELL_SIZE * header[5];
    Level.goalX = CELL_SIZE * header[5] - CELL_SIZE / 2;
    Level.goalMinY = CELL_SIZE * header[6] - CELL_SIZE;
    Level.goalMaxY = CELL_SIZE * header[6];
    Level.goalY = CELL_SIZE * header[6] - CELL_SIZE / 2;
}

// The body: (height + 2) * width single-character reads. A read at the end
// of the file keeps the character of the read before it.
void ReadBody(std::FILE* file, LoadReport* report) {
    report->reads = Level.width * (Level.height - 1);
    int last = EOF;
    int32_t n = 0;
    for (int32_t k = 0; k < report->reads; ++k) {
        int c = std::getc(file);
        if (c == EOF) {
            ++report->readsAtEnd;
            c = last;
        }
        last = c;
        if (IsCellCharacter(c)) Level.cells[n++] = static_cast<char>(c);
    }
    report->cellsStored = n;
}

LoadReport NotOpened(const char* why) {
    LoadReport report{};
    report.failure = LoadFailure::NotOpened;
    report.openProblem = why;
    report.missing = errno == ENOENT;
    report.refusedField = -1;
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
        case LoadFailure::NotANumber: return "refused: the header does not give all seven numbers";
        case LoadFailure::NotPositive: return "refused: its width and height must be 1 or more";
        case LoadFailure::TooLarge: return "refused: width x (height + 3) is more than the 2048 cells a maze may hold";
        case LoadFailure::OutOfRange: return "refused: a header value is too large";
    }
    return "refused";
}

LoadReport LoadLevelFrom(std::FILE* file) {
    Header header{};
    LoadReport report = ReadHeader(file, &header);
    if (report.failure != LoadFailure::None) return report;
    StoreHeader(header);
    ReadBody(file, &report);
    return report;
}

LoadReport LoadLevelQuietly(const char* fileName) {
    const char* why = nullptr;
    std::FILE* file = OpenRegularFile(fileName, &why);
    if (file == nullptr) return NotOpened(why);
    LoadReport report = LoadLevelFrom(file);
    std::fclose(file);
    return report;
}

void ReportLoadFailure(const char* fileName, const LoadReport& report) {
    if (report.failure == LoadFailure::NotOpened) {
        std::fprintf(stderr, "%s: cannot be opened (%s)\n", fileName,
                     report.openProblem != nullptr ? report.openProblem : "unknown reason");
    } else if (report.refusedField >= 0 && report.refusedField < HEADER_FIELDS) {
        std::fprintf(stderr, "%s: %s (header field %d, %s)\n", fileName, LoadFailureText(report.failure),
                     report.refusedField + 1, HEADER_FIELD_NAMES[static_cast<size_t>(report.refusedField)]);
    } else {
        std::fprintf(stderr, "%s: %s\n", fileName, LoadFailureText(report.failure));
    }
}

void LoadLevel(const char* fileName) {
    LoadReport report = LoadLevelQuietly(fileName);
    if (report.failure == LoadFailure::None) return;
    if (report.failure == LoadFailure::NotOpened) {
        DrawText(screen, "lvl1.qlv not found!", 0, 0, 255, 255, 255);
    }
    ReportLoadFailure(fileName, report);
}
