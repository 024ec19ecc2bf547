// `quorvel-level check`: what the game will make of a level file, as
// compiler-style lines an author can jump to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quorvel-level/loaded.h"

enum class Severity {
    Warning,  // the level plays, but not quite as it looks
    Error,    // refused, not the level its author wrote, or not winnable
};

struct Finding {
    Severity severity;
    long offset;  // where in the file, or -1 when no one place is to blame
    std::string message;
};

struct CheckResult {
    std::vector<Finding> findings;  // in file order, findings without a place last
    int32_t steps;                  // cell moves from the start to the goal; -1 when not reached
    int ErrorCount() const;
    int WarningCount() const;
};

// Checks a level as the first level of a run (every cell it does not write
// is open floor), which is the best case; cells it leaves unwritten hold an
// earlier level's cells in the game and are warned about.
CheckResult CheckLevel(const LoadedLevel& loaded);

// "FILE:LINE:COLUMN: error: message", or "FILE: error: message".
std::string FormatFinding(const LoadedLevel& loaded, const Finding& finding);

// One line for the whole file, e.g. "lvl0.qlv: ok (5 x 5, goal reachable in 4 steps)".
std::string SummaryLine(const LoadedLevel& loaded, const CheckResult& result);
