// Fuzz target: the level loader alone, as fast as it can go. The bytes become
// Quorvel/lvl0.qlv and are loaded into a fresh Level; what the load left is
// checked, then the collision test and one fan of the view's sixty rays run
// over it from its start and its goal. No frame is drawn and no loop runs,
// so a campaign tries thousands of files a second.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/settings.h"
#include "fuzz/fuzz_setup.h"
#include "maze/level.h"
#include "maze/play.h"
#include "view/raycast.h"

namespace {

constexpr const char* LEVEL_PATH = "Quorvel/lvl0.qlv";

SDL_Surface* fanSurface = nullptr;  // tiny: the fan's strips are clipped away


// A refused load leaves the records as they were: here, all zero.
void CheckRefused() {
    const LevelRecord fresh = {};
    if (Level.width != 0 || Level.height != 0 || Player.x != 0 || Player.y != 0 || Player.angle != 0 ||
        Level.goalX != 0 || Level.goalMaxY != 0 || Level.cells != fresh.cells) {
        FuzzFinding("a refused level changed Level or Player");
    }
}

void CheckLoaded(const LoadReport& report) {
    const int64_t cells = int64_t{Level.width} * Level.height;
    if (Level.width <= 0 || Level.height <= 3 || cells > MAX_CELLS) FuzzFinding("a loaded maze does not fit the store");
    if (report.reads != Level.width * (Level.height - 1)) FuzzFinding("the body was not read width * (height + 2) times");
    if (report.cellsStored < 0 || report.cellsStored > report.reads || report.readsAtEnd > report.reads) {
        FuzzFinding("the load stored more cells than it read");
    }
    // Cells from the store's start, none of them a zero byte; nothing after them.
    static const std::array<char, MAX_CELLS> zeros = {};
    const size_t stored = static_cast<size_t>(report.cellsStored);
    if (std::memchr(Level.cells.data(), 0, stored) != nullptr ||
        std::memcmp(Level.cells.data() + stored, zeros.data(), MAX_CELLS - stored) != 0) {
        FuzzFinding("the cell store holds something the body did not give");
    }
    // Every coordinate is 64n - 32 of a column or row n; the goal box is its cell.
    if ((Player.x + CELL_SIZE / 2) % CELL_SIZE != 0 || (Player.y + CELL_SIZE / 2) % CELL_SIZE != 0 ||
        Level.goalMinX != Level.goalX - CELL_SIZE / 2 || Level.goalMaxX != Level.goalX + CELL_SIZE / 2 ||
        Level.goalMinY != Level.goalY - CELL_SIZE / 2 || Level.goalMaxY != Level.goalY + CELL_SIZE / 2) {
        FuzzFinding("a header value was not converted to world units");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzGameSetUp(argc, argv);
    fanSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (fanSurface == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Level = {};
    Player = {};
    FuzzWriteFile(LEVEL_PATH, data, size);
    const LoadReport report = LoadLevelQuietly(LEVEL_PATH);
    if (report.failure != LoadFailure::None) {
        CheckRefused();
        return 0;
    }
    CheckLoaded(report);
    const char* cells = Level.cells.data();
    IsCellOpen(cells, Level.width, Level.height, Player.x, Player.y);
    IsCellOpen(cells, Level.width, Level.height, Level.goalX, Level.goalY);
    const int64_t midX = (int64_t{Player.x} + Level.goalX) / 2;  // halfway: within 32 bits
    const int64_t midY = (int64_t{Player.y} + Level.goalY) / 2;
    IsCellOpen(cells, Level.width, Level.height, static_cast<int32_t>(midX), static_cast<int32_t>(midY));
    DrawWalls(fanSurface, cells, Level.width, Level.height, Player.x, Player.y, Player.angle, WallColours);
    return 0;
}
