// Fuzz target: a level file as a player might write it. The bytes become
// Quorvel/lvl0.qlv; the level is loaded, a frame is drawn, and the real play
// loop takes a few dozen passes of moves and turns from the loaded start.
// The moves come from the input's last bytes, read backwards: the loader
// never reads past width * (height + 2) body characters, so those bytes can
// steer the walk without changing the maze.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/controls.h"
#include "base/screen.h"
#include "base/settings.h"
#include "fuzz/fuzz_setup.h"
#include "maze/level.h"
#include "maze/play.h"
#include "platform/scripted/scripted.h"
#include "view/frame.h"

namespace {

constexpr const char* LEVEL_PATH = "Quorvel/lvl0.qlv";
// Every pass draws a whole frame, the bulk of an input's time: two moves a
// pass give a long walk from few frames.
constexpr size_t PASSES = 64;
constexpr size_t MOVES_PER_PASS = 2;

// One move: holds and releases of the four directions and the two
// run buttons, saving and jumping to a position, and the two HUD toggles.
SDL_Event MoveFor(uint8_t byte) {
    switch (byte % 16) {
        case 0: case 1: return Press(BUTTON_UP);
        case 2: return Release(BUTTON_UP);
        case 3: return Press(byte & 0x10 ? BUTTON_DOWN : BUTTON_DOWN_LEFT);
        case 4: return Release(BUTTON_DOWN);
        case 5: return Press(BUTTON_LEFT);
        case 6: return Release(BUTTON_LEFT);
        case 7: return Press(BUTTON_RIGHT);
        case 8: return Release(BUTTON_RIGHT);
        case 9: return Press(BUTTON_X);
        case 10: return Release(byte & 0x10 ? BUTTON_X : BUTTON_Y);
        case 11: return Press(BUTTON_Y);
        case 12: return Press(BUTTON_R);
        case 13: return Press(BUTTON_L);
        case 14: return Press(byte & 0x10 ? BUTTON_A : BUTTON_B);
        default: return Press(BUTTON_UP_RIGHT);
    }
}

// What every load must leave behind: a maze whose every cell that play and
// view may look up lies inside the store.
void CheckLevel() {
    if (Level.width == 0 && Level.height == 0) return;  // nothing ever loaded
    if (Level.width <= 0 || Level.height <= 0 || int64_t{Level.width} * Level.height > MAX_CELLS) {
        const std::string what = "a loaded maze of " + std::to_string(Level.width) + " x " +
                                 std::to_string(Level.height) + " does not fit the cell store";
        FuzzFinding(what.c_str());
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

    FuzzWriteFile(LEVEL_PATH, data, size);
    LoadLevel(LEVEL_PATH);
    CheckLevel();
    DrawFrame(screen, Level, Player, WallColours);
    // Text drawing is slow under the sanitizers; the walk starts without the
    // stats read-out, which its A presses turn on and off.
    showStats = 0;

    std::vector<Drain> drains;
    for (size_t pass = 0; pass < PASSES && size > 0; ++pass) {
        Drain drain;
        for (size_t move = pass * MOVES_PER_PASS; move < (pass + 1) * MOVES_PER_PASS; ++move) {
            drain.push_back(MoveFor(data[size - 1 - move % size]));
        }
        drains.push_back(drain);
    }
    drains.push_back({Press(BUTTON_START)});
    ScriptStart(drains, RunOut::Abort);
    // Reaching the goal ends the maze early; anything else runs to Start.
    PlayOutcome outcome = PlayLevel(LEVEL_PATH);
    CheckLevel();
    if (outcome == PlayOutcome::QuitToMenu && ScriptEventsLeft() != 0) std::abort();
    if (outcome == PlayOutcome::NewMaze) std::abort();  // Select is never pressed
    return 0;
}
