#include "quorvel-level/check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "maze/level.h"
#include "quorvel-level/walk.h"

namespace {

std::string Str(long long value) {
    return std::to_string(value);
}

std::string Plural(long long count, const char* one, const char* many) {
    return Str(count) + " " + (count == 1 ? one : many);
}

// A character as an author would recognise it in a message.
std::string CharName(int c) {
    if (c == ' ') return "' '";
    if (c == '\t') return "tab";
    if (c == '\r') return "CR";
    if (c == '\n') return "LF";
    if (c >= 33 && c < 127) return std::string("'") + static_cast<char>(c) + "'";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", c & 0xFF);
    return text;
}

std::string Cell(int32_t column, int32_t row) {
    return "column " + Str(column) + ", row " + Str(row);
}

// The body of the file, line by line, in one scan from its first character.
struct BodyLine {
    long begin;     // the line's first body character
    int32_t cells;  // cell characters on it
    long lastCell;  // the last of them, or -1
};

struct BodyScan {
    std::vector<long> fileCells;  // every cell character of the body, read or not
    std::vector<BodyLine> lines;
    long firstCrLf;               // -1 when no line ends with CR LF
};

BodyScan ScanBody(const std::string& text, long bodyStart) {
    BodyScan scan{{}, {}, -1};
    const long size = static_cast<long>(text.size());
    BodyLine line{bodyStart, 0, -1};
    for (long p = bodyStart; p < size; ++p) {
        const int c = static_cast<unsigned char>(text[static_cast<size_t>(p)]);
        if (IsCellCharacter(c)) {
            scan.fileCells.push_back(p);
            ++line.cells;
            line.lastCell = p;
        }
        if (c == '\r' && p + 1 < size && text[static_cast<size_t>(p + 1)] == '\n' && scan.firstCrLf < 0) scan.firstCrLf = p;
        if (c == '\n') {
            scan.lines.push_back(line);
            line = BodyLine{p + 1, 0, -1};
        }
    }
    if (line.begin < size) scan.lines.push_back(line);
    return scan;
}

struct Checker {
    const LoadedLevel& loaded;
    const std::string& text;
    CheckResult result;

    void Add(Severity severity, long offset, const std::string& message) {
        result.findings.push_back(Finding{severity, offset, message});
    }
    void Error(long offset, const std::string& message) { Add(Severity::Error, offset, message); }
    void Warning(long offset, const std::string& message) { Add(Severity::Warning, offset, message); }

    int At(long offset) const {
        return offset >= 0 && offset < static_cast<long>(text.size())
                   ? static_cast<unsigned char>(text[static_cast<size_t>(offset)])
                   : EOF;
    }
    bool IsLineEnd(long offset) const {
        return At(offset) == '\n' || (At(offset) == '\r' && At(offset + 1) == '\n');
    }
    long FieldStart(int field) const { return loaded.fieldStart[static_cast<size_t>(field)]; }
    int32_t Field(int field) const { return loaded.header[static_cast<size_t>(field)]; }
    std::string FieldName(int field) const {
        return "header field " + Str(field + 1) + " (" + HEADER_FIELD_NAMES[static_cast<size_t>(field)] + ")";
    }
    int32_t Width() const { return loaded.level.width; }
    int32_t FileRows() const { return loaded.level.height - 3; }
    int32_t GridCells() const { return Width() * FileRows(); }
    std::string ReadCount() const { return "width x (height + 2) = " + Str(loaded.report.reads); }

    // False when the game refuses the file; then nothing else is checked.
    bool CheckHeader();
    void CheckOctal(int field);
    void CheckPlaces();
    // The body's traps, each from the one scan of its lines.
    void CheckUnreadCells(const BodyScan& body);
    void CheckShortBody(const BodyScan& body);
    void CheckRepeatsAtEnd();
    void CheckSurplusCells(const BodyScan& body);
    void CheckCrLf(const BodyScan& body);
    void CheckDroppedCharacters();
    void CheckRaggedLines(const BodyScan& body);
    void CheckLowerCaseX();
    void CheckCutShort();
    void CheckMaze();
};

bool Checker::CheckHeader() {
    const LoadReport& report = loaded.report;
    for (int field = 0; field < report.headerFieldsRead; ++field) CheckOctal(field);
    if (report.failure == LoadFailure::None) return true;
    const int refused = report.refusedField;
    const long where = FieldStart(refused);
    const std::string refuses = "the game refuses this level and keeps the maze it had";
    switch (report.failure) {
        case LoadFailure::None:
        case LoadFailure::NotOpened:
            return true;
        case LoadFailure::NotANumber:
            if (At(where) == EOF) {
                Error(where, "the file ends before " + FieldName(refused) + ": " + refuses +
                                 " (a header gives all seven numbers)");
            } else {
                Error(where, FieldName(refused) + " is not a number (found " + CharName(At(where)) + "): " + refuses +
                                 " (a header gives all seven numbers)");
            }
            return false;
        case LoadFailure::NotPositive:
            Error(where, refuses + ": its " + HEADER_FIELD_NAMES[static_cast<size_t>(refused)] + " is " +
                             Str(Field(refused)) + ", but width and height must be 1 or more");
            return false;
        case LoadFailure::TooLarge: {
            const long long width = Field(0);
            const long long rows = Field(1) + 3LL;
            Error(FieldStart(0), refuses + ": width x (height + 3) = " + Str(width) + " x " + Str(rows) + " = " +
                                     Str(LevelCells(width, Field(1))) + " cells, more than the " + Str(MAX_CELLS) +
                                     " it holds (the largest square level is 43 x 43)");
            return false;
        }
        case LoadFailure::OutOfRange:
            if (refused == report.headerFieldsRead) {
                Error(where, FieldName(refused) + " does not fit in 32 bits: " + refuses);
            } else {
                Error(where, refuses + ": its " + HEADER_FIELD_NAMES[static_cast<size_t>(refused)] + " " +
                                 Str(Field(refused)) + " is too large (in world units it does not fit in 32 bits)");
            }
            return false;
    }
    return true;
}

// A leading 0 makes the number octal (and 0x hexadecimal, which is meant).
void Checker::CheckOctal(int field) {
    long p = FieldStart(field);
    if (At(p) == '+' || At(p) == '-') ++p;
    if (At(p) != '0' || !std::isdigit(At(p + 1))) return;
    long end = p;
    while (std::isdigit(At(end))) ++end;
    const std::string token = text.substr(static_cast<size_t>(FieldStart(field)), static_cast<size_t>(end - FieldStart(field)));
    // "05" is 5 either way; only a number that reads differently is worth a word.
    const std::string digits = text.substr(static_cast<size_t>(p), static_cast<size_t>(end - p));
    const long long decimal = digits.size() <= 18 ? std::stoll(digits) : -1;
    const long long read = Field(field) < 0 ? -static_cast<long long>(Field(field)) : Field(field);
    if (decimal == read) return;
    std::string message = FieldName(field) + " '" + token + "' starts with 0, so the game reads it as an octal number: " +
                          Str(Field(field));
    if (token.find_first_of("89") != std::string::npos) message += ", and the digits from the first 8 or 9 on start the next field";
    Warning(FieldStart(field), message);
}

void Checker::CheckPlaces() {
    const int32_t width = Width();
    const int32_t rows = FileRows();
    const int32_t angle = Field(2);
    if (angle < 0 || angle > 359) {
        const int32_t facing = ((angle % 360) + 360) % 360;
        Warning(FieldStart(2), "start angle " + Str(angle) + " is outside 0..359: the player faces " + Str(facing) +
                                   " degrees, but the stats show View: " + Str(angle) + " until the first turn");
    }
    if (angle % 2 != 0) {
        Warning(FieldStart(2), "start angle " + Str(angle) +
                                   " is odd: turns go 2 degrees at a time, so the view can never look straight "
                                   "along a corridor (0, 90, 180 or 270 degrees)");
    }
    struct Place {
        const char* name;
        int field;
    };
    for (Place place : {Place{"start", 3}, Place{"goal", 5}}) {
        const int32_t column = Field(place.field);
        const int32_t row = Field(place.field + 1);
        const std::string what = std::string("the ") + place.name + " (" + Cell(column, row) + ")";
        const long where = FieldStart(place.field);
        if (column < 1 || column > width || row < 1 || row > rows) {
            std::string message = what + " is outside the " + Str(width) + " x " + Str(rows) + " maze";
            if (column >= 1 && column <= width && row > rows && row <= rows + 3) {
                message += ": it lies in the three rows below the maze, which hold whatever an earlier level left there";
            }
            if (place.field == 5) message += "; the goal cannot be reached";
            Error(where, message);
        } else if (loaded.level.cells[static_cast<size_t>(column - 1 + width * (row - 1))] == 'X') {
            Error(where, what + (place.field == 3 ? " is in a wall: the player starts inside it"
                                                  : " is in a wall: the player can never stand in it"));
        }
    }
    if (Field(3) == Field(5) && Field(4) == Field(6)) {
        Warning(FieldStart(5), "the goal is the start cell: the level is won the moment it starts");
    }
}

// Cells written in the file for the maze that the reads never reach.
void Checker::CheckUnreadCells(const BodyScan& body) {
    const int32_t width = Width();
    const int32_t fromFile = loaded.cellsBeforeEnd;
    const int32_t inFile = static_cast<int32_t>(body.fileCells.size());
    if (fromFile >= GridCells() || inFile <= fromFile) return;
    const int32_t last = std::min(inFile, GridCells());
    const int32_t firstRow = fromFile / width + 1;
    const int32_t lastRow = (last - 1) / width + 1;
    std::string message = "the game reads only " + ReadCount() + " characters of the body, line ends included, so " +
                          Plural(last - fromFile, "cell", "cells") + " from here on (" +
                          (firstRow == lastRow ? "row " + Str(firstRow) : "rows " + Str(firstRow) + " to " + Str(lastRow)) +
                          (last - fromFile == 1 ? ") is never read and keeps" : ") are never read and keep") +
                          " whatever an earlier level left there; ";
    if (body.firstCrLf >= 0) {
        message += "with CR LF line ends a row costs width + 2 = " + Str(width + 2) +
                   " reads, so a level is read whole only when it is at most width + 1 = " + Str(LevelMaxReadHeight(width, true)) + " rows high";
    } else {
        message += "a row and its line end cost width + 1 = " + Str(width + 1) +
                   " reads, so a level is read whole only when it is at most 2 x width + 1 = " + Str(LevelMaxReadHeight(width)) +
                   " rows high";
    }
    const bool otherDropped = std::any_of(loaded.dropped.begin(), loaded.dropped.end(),
                                          [&](long offset) { return !IsLineEnd(offset); });
    if (otherDropped) message += ", and the other dropped characters use up reads too";
    Error(body.fileCells[static_cast<size_t>(fromFile)], message);
}

// Too few cells: the rest of the maze is never written.
void Checker::CheckShortBody(const BodyScan& body) {
    const int32_t width = Width();
    const int32_t gridCells = GridCells();
    const int32_t inFile = static_cast<int32_t>(body.fileCells.size());
    if (inFile >= gridCells) return;
    const int32_t stored = loaded.report.cellsStored;
    std::string message = "the body holds " + Str(inFile) + " of the " + Str(width) + " x " + Str(FileRows()) + " = " +
                          Str(gridCells) + " cells";
    if (stored > inFile) message += "; copies of its last character fill " + Str(std::min(stored, gridCells) - inFile) + " more";
    if (stored < gridCells) {
        message += gridCells - stored == 1
                       ? "; the cell at " + Cell(stored % width + 1, stored / width + 1) +
                             " is never written: in the game it keeps what an earlier level left there (checked here as open floor)"
                       : "; " + Str(gridCells - stored) + " cells from " + Cell(stored % width + 1, stored / width + 1) +
                             " on are never written: in the game they keep what an earlier level left there (checked here as open floor)";
    }
    Warning(static_cast<long>(text.size()), message);
}

// Reads past the end of the file repeat the last character read.
void Checker::CheckRepeatsAtEnd() {
    const int32_t width = Width();
    const int32_t first = loaded.cellsBeforeEnd;
    const int32_t last = loaded.report.cellsStored - 1;
    if (loaded.report.readsAtEnd == 0 || last < first) return;
    std::string message = "the file does not end with a line end, and the game's reads past its end repeat the last character: " +
                          CharName(loaded.level.cells[static_cast<size_t>(first)]) + " is stored " +
                          Plural(last - first + 1, "more time", "more times") + ", in the cells from " +
                          Cell(first % width + 1, first / width + 1) + " to " + Cell(last % width + 1, last / width + 1);
    if (first >= GridCells()) message += " (the rows below the maze)";
    Warning(loaded.cellOffset[static_cast<size_t>(first)], message);
}

// Too many cells: the surplus goes below the maze, or is not read.
void Checker::CheckSurplusCells(const BodyScan& body) {
    const int32_t gridCells = GridCells();
    const int32_t inFile = static_cast<int32_t>(body.fileCells.size());
    if (inFile <= gridCells) return;
    const int32_t surplus = inFile - gridCells;
    const int32_t surplusRead = std::max(0, loaded.cellsBeforeEnd - gridCells);
    const auto cellLines = std::count_if(body.lines.begin(), body.lines.end(), [](const BodyLine& line) { return line.cells > 0; });
    std::string message = "the body holds " + Str(inFile) + " cells, " + Str(surplus) + " more than the " + Str(Width()) +
                          " x " + Str(FileRows()) + " = " + Str(gridCells) + " of the maze";
    if (cellLines != FileRows()) message += " (it has " + Str(cellLines) + " lines of cells: is the height right?)";
    if (surplusRead > 0) message += "; " + Str(surplusRead) + " of them fill the rows below the maze";
    if (surplus > surplusRead) message += "; " + Str(surplus - surplusRead) + (surplus - surplusRead == 1 ? " is" : " are") + " never read";
    Warning(body.fileCells[static_cast<size_t>(gridCells)], message);
}

void Checker::CheckCrLf(const BodyScan& body) {
    if (body.firstCrLf < 0) return;
    const int32_t width = Width();
    const int32_t rows = FileRows();
    std::string message = "CR LF line ends: the game drops the CRs, but each one uses up a read, so a row costs width + 2 = " +
                          Str(width + 2) + " of the " + Str(loaded.report.reads) +
                          " reads and a level is read whole only when it is at most width + 1 = " + Str(LevelMaxReadHeight(width, true)) +
                          " rows high";
    message += rows <= LevelMaxReadHeight(width, true) ? " (this level's " + Str(rows) + " rows fit)" : " (this level has " + Str(rows) + ")";
    Warning(body.firstCrLf, message);
}

// Characters the loader read and dropped, other than line ends; one line of
// the file at a time.
void Checker::CheckDroppedCharacters() {
    std::map<int, std::vector<long>> droppedByLine;
    for (long offset : loaded.dropped) {
        if (!IsLineEnd(offset)) droppedByLine[loaded.PositionOf(offset).line].push_back(offset);
    }
    for (const auto& [line, offsets] : droppedByLine) {
        std::vector<std::pair<int, int>> counts;  // character, times, in order of first appearance
        for (long offset : offsets) {
            auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) { return entry.first == At(offset); });
            if (found == counts.end()) counts.push_back({At(offset), 1});
            else ++found->second;
        }
        std::string list;
        for (const auto& [c, times] : counts) {
            if (!list.empty()) list += ", ";
            list += CharName(c) + (times > 1 ? " x" + Str(times) : "");
        }
        Warning(offsets.front(), Plural(static_cast<long long>(offsets.size()), "character", "characters") + " on this line " +
                                     (offsets.size() == 1 ? "is not a cell and is" : "are not cells and are") + " dropped (" + list +
                                     "): only X (wall) and 0, x, o, O (floor) are cells, and each dropped character still uses up one of the " +
                                     ReadCount() + " reads");
    }
}

// Lines whose cells do not make whole rows shift every cell after them.
void Checker::CheckRaggedLines(const BodyScan& body) {
    const LoadReport& report = loaded.report;
    const long readEnd = report.bodyStart + (report.reads - report.readsAtEnd);  // the first byte never read
    const bool shortBody = static_cast<int32_t>(body.fileCells.size()) < GridCells();
    const BodyLine* first = nullptr;
    int more = 0;
    for (const BodyLine& line : body.lines) {
        if (line.begin >= readEnd || line.cells == 0 || line.cells % Width() == 0) continue;
        if (shortBody && line.lastCell == body.fileCells.back()) continue;  // the short body says it
        if (first == nullptr) first = &line;
        else ++more;
    }
    if (first == nullptr) return;
    std::string message = "this line holds " + Plural(first->cells, "cell", "cells") + ", but the width is " + Str(Width()) +
                          ": the body is read as one stream, so the cells that follow slide along the rows";
    if (more > 0) message += " (" + Plural(more, "more line does", "more lines do") + " not hold whole rows either)";
    Warning(first->begin, message);
}

// Lower-case x looks like a wall but is floor.
void Checker::CheckLowerCaseX() {
    int32_t lowerX = 0;
    long firstLowerX = -1;
    for (int32_t i = 0; i < std::min(loaded.cellsBeforeEnd, GridCells()); ++i) {
        if (loaded.level.cells[static_cast<size_t>(i)] != 'x') continue;
        if (lowerX++ == 0) firstLowerX = loaded.cellOffset[static_cast<size_t>(i)];
    }
    if (lowerX > 0) {
        Warning(firstLowerX, "lower-case 'x' is open floor, not a wall: only 'X' is a wall (" +
                                 Plural(lowerX, "cell", "cells") + ")");
    }
}

// A file longer than the tool reads: the game never reads that far.
void Checker::CheckCutShort() {
    if (!loaded.cutShort) return;
    Warning(static_cast<long>(text.size()), "the file goes on past its first " + Str(static_cast<long long>(text.size())) +
                                                " bytes, which check does not look at; the game reads none of them");
}

void Checker::CheckMaze() {
    const LevelRecord& level = loaded.level;
    const int32_t width = level.width;
    const int32_t rows = level.height - 3;
    auto index = [&](int32_t column, int32_t row) { return static_cast<size_t>(column + width * row); };

    // The border of the file's grid.
    int32_t open = 0;
    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    bool bottomOpen = false;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            const bool edge = row == 0 || row == rows - 1 || column == 0 || column == width - 1;
            if (!edge || level.cells[index(column, row)] == 'X') continue;
            if (open++ == 0) {
                firstColumn = column;
                firstRow = row;
            }
            if (row == rows - 1) bottomOpen = true;
        }
    }
    if (open > 0) {
        const size_t first = index(firstColumn, firstRow);
        std::string message = "no wall border: " + Plural(open, "cell", "cells") + " on the edge of the maze " +
                              (open == 1 ? "is" : "are") + " open (the first at " + Cell(firstColumn + 1, firstRow + 1) +
                              "): rays leave the maze through " + (open == 1 ? "it" : "them") + " and show a false wall far away";
        if (bottomOpen) message += ", and the player can walk out through the bottom row into the three rows below it";
        Warning(loaded.Written(static_cast<int32_t>(first)) ? loaded.cellOffset[first] : -1, message);
    }

    // Can the goal be walked to?
    const int32_t startColumn = Field(3) - 1;
    const int32_t startRow = Field(4) - 1;
    const int32_t goalColumn = Field(5) - 1;
    const int32_t goalRow = Field(6) - 1;
    const auto inside = [&](int32_t column, int32_t row) { return column >= 0 && column < width && row >= 0 && row < rows; };
    if (!inside(startColumn, startRow) || !inside(goalColumn, goalRow)) return;  // said already
    if (level.cells[index(goalColumn, goalRow)] == 'X') return;                 // said already
    const int32_t all = width * level.height;
    const int32_t steps = WalkingDistances(level.cells.data(), width, level.height, startColumn, startRow, all)[index(goalColumn, goalRow)];
    result.steps = steps;
    if (steps < 0) {
        Error(FieldStart(5), "the goal (" + Cell(goalColumn + 1, goalRow + 1) + ") cannot be reached from the start (" +
                                 Cell(startColumn + 1, startRow + 1) +
                                 "): no path of open cells joins them (walking from cell to cell, not diagonally)");
        return;
    }
    const int32_t writtenSteps = WalkingDistances(level.cells.data(), width, level.height, startColumn, startRow,
                                                  loaded.report.cellsStored)[index(goalColumn, goalRow)];
    if (writtenSteps < 0) {
        Warning(FieldStart(5), "the goal can be reached only through cells this file never writes: in the game they hold "
                               "what an earlier level left there, which may be walls");
    }
}

}  // namespace

int CheckResult::ErrorCount() const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                          [](const Finding& f) { return f.severity == Severity::Error; }));
}

int CheckResult::WarningCount() const {
    return static_cast<int>(findings.size()) - ErrorCount();
}

CheckResult CheckLevel(const LoadedLevel& loaded) {
    Checker checker{loaded, loaded.text, CheckResult{{}, -1}};
    if (checker.CheckHeader()) {
        const BodyScan body = ScanBody(loaded.text, loaded.report.bodyStart);
        checker.CheckPlaces();
        checker.CheckUnreadCells(body);
        checker.CheckShortBody(body);
        checker.CheckRepeatsAtEnd();
        checker.CheckSurplusCells(body);
        checker.CheckCrLf(body);
        checker.CheckDroppedCharacters();
        checker.CheckRaggedLines(body);
        checker.CheckLowerCaseX();
        checker.CheckMaze();
    }
    checker.CheckCutShort();
    auto& findings = checker.result.findings;
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        if ((a.offset < 0) != (b.offset < 0)) return b.offset < 0;
        return a.offset < b.offset;
    });
    return checker.result;
}

std::string FormatFinding(const LoadedLevel& loaded, const Finding& finding) {
    const char* kind = finding.severity == Severity::Error ? "error" : "warning";
    if (finding.offset < 0) return loaded.path + ": " + kind + ": " + finding.message;
    const FilePosition position = loaded.PositionOf(finding.offset);
    return loaded.path + ":" + Str(position.line) + ":" + Str(position.column) + ": " + kind + ": " + finding.message;
}

std::string SummaryLine(const LoadedLevel& loaded, const CheckResult& result) {
    const int errors = result.ErrorCount();
    const int warnings = result.WarningCount();
    std::string line = loaded.path + ": ";
    if (errors > 0) {
        line += Plural(errors, "error", "errors");
        if (warnings > 0) line += ", " + Plural(warnings, "warning", "warnings");
        return line + (loaded.Refused() ? " (refused by the game)" : "");
    }
    line += warnings > 0 ? "ok with " + Plural(warnings, "warning", "warnings") : "ok";
    line += " (" + Str(loaded.level.width) + " x " + Str(loaded.level.height - 3);
    if (result.steps >= 0) line += ", goal reachable in " + Plural(result.steps, "step", "steps");
    return line + ")";
}
