// Fuzz target: a level file as a player might write it. The bytes become
// Quorvel/lvl0.qlv; the level is loaded, a frame is drawn, and the real play
// loop takes a few hundred passes of moves and turns from the loaded start.
// The moves come from the input's last bytes, read backwards: the loader
// never reads past width * (height + 2) body characters, so those bytes can
// steer the walk without changing the maze.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_platform.h"
#include "maze/level.h"
#include "maze/play.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "view/frame.h"

namespace {

constexpr const char* LEVEL_PATH = "Quorvel/lvl0.qlv";
constexpr size_t PASSES = 256;

void WriteLevel(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(LEVEL_PATH, "wb");
    if (file == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// One event per pass: holds and releases of the four directions and the two
// run buttons, saving and jumping to a position, and the two HUD toggles.
SDL_Event MoveFor(uint8_t byte) {
    switch (byte % 16) {
        case 0: case 1: return FuzzPress(BUTTON_UP);
        case 2: return FuzzRelease(BUTTON_UP);
        case 3: return FuzzPress(byte & 0x10 ? BUTTON_DOWN : BUTTON_DOWN_LEFT);
        case 4: return FuzzRelease(BUTTON_DOWN);
        case 5: return FuzzPress(BUTTON_LEFT);
        case 6: return FuzzRelease(BUTTON_LEFT);
        case 7: return FuzzPress(BUTTON_RIGHT);
        case 8: return FuzzRelease(BUTTON_RIGHT);
        case 9: return FuzzPress(BUTTON_X);
        case 10: return FuzzRelease(byte & 0x10 ? BUTTON_X : BUTTON_Y);
        case 11: return FuzzPress(BUTTON_Y);
        case 12: return FuzzPress(BUTTON_R);
        case 13: return FuzzPress(BUTTON_L);
        case 14: return FuzzPress(byte & 0x10 ? BUTTON_A : BUTTON_B);
        default: return FuzzPress(BUTTON_UP_RIGHT);
    }
}

// What every load must leave behind: a maze whose every cell that play and
// view may look up lies inside the store.
void CheckLevel() {
    if (Level.width == 0 && Level.height == 0) return;  // nothing ever loaded
    if (Level.width <= 0 || Level.height <= 0 || int64_t{Level.width} * Level.height > MAX_CELLS) {
        std::fprintf(stderr, "a loaded maze of %d x %d does not fit the cell store\n",
                     static_cast<int>(Level.width), static_cast<int>(Level.height));
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzGameSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each input starts from the state of a fresh run.
    Level = {};
    Player = {};
    savedPosition = {0, 0};
    showStats = 1;
    showCompass = 1;

    WriteLevel(data, size);
    LoadLevel(LEVEL_PATH);
    CheckLevel();
    DrawFrame(screen);
    // Text drawing is slow under the sanitizers; the walk starts without the
    // stats read-out, which its A presses turn on and off.
    showStats = 0;

    std::vector<FuzzDrain> drains;
    for (size_t pass = 0; pass < PASSES && size > 0; ++pass) {
        drains.push_back({MoveFor(data[size - 1 - pass % size])});
    }
    drains.push_back({FuzzPress(BUTTON_START)});
    FuzzScriptStart(drains);
    // Reaching the goal ends the maze early; anything else runs to Start.
    PlayOutcome outcome = PlayLevel(LEVEL_PATH);
    CheckLevel();
    if (outcome == PlayOutcome::QuitToMenu && !FuzzScriptDone()) std::abort();
    if (outcome == PlayOutcome::NewMaze) std::abort();  // Select is never pressed
    return 0;
}
