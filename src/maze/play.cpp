#include "maze/play.h"

#include <cstdio>

#include "base/controls.h"
#include "base/platform.h"
#include "base/screen.h"
#include "base/settings.h"
#include "base/text.h"
#include "maze/level.h"
#include "view/angles.h"
#include "view/frame.h"

Position savedPosition = {0, 0};

namespace {

constexpr int32_t TURN_DEGREES = 2;
constexpr int32_t BASE_STEP = 4;
constexpr int32_t RUN_STEP = 5;  // added to the step for each run button held

// The per-maze state of the play loop.
struct PlayState {
    bool forwardHeld;
    bool backwardHeld;
    bool turnLeftHeld;
    bool turnRightHeld;
    bool runXHeld;  // the speed follows what is down, so a release whose
    bool runYHeld;  // press this maze never saw cannot turn the step negative
    bool newMazeRequested;
};

int32_t StepLength(const PlayState& state) {
    return BASE_STEP + (state.runXHeld ? RUN_STEP : 0) + (state.runYHeld ? RUN_STEP : 0);
}

// Moves the player by step units along the view angle, or against it when
// backward, if the target is open; a refused step leaves both coordinates as
// they were. The shifts round down, so -2.83 becomes -3 but 2.83 becomes 2.
void TryStep(int32_t step, bool backward) {
    const int32_t dx = (CosQ14(Player.angle) * step) >> 14;
    const int32_t dy = (SinQ14(Player.angle) * step) >> 14;
    const int32_t targetX = backward ? Player.x - dx : Player.x + dx;
    const int32_t targetY = backward ? Player.y + dy : Player.y - dy;
    if (IsCellOpen(Level.cells.data(), Level.width, Level.height, targetX, targetY)) {
        Player.x = targetX;
        Player.y = targetY;
    }
}

// Handles one button press; returns true when it ends the maze (Start).
bool HandlePress(PlayState& state, int button) {
    switch (button) {
        case BUTTON_UP: case BUTTON_UP_LEFT: case BUTTON_UP_RIGHT: state.forwardHeld = true; break;
        case BUTTON_LEFT: state.turnLeftHeld = true; break;
        case BUTTON_DOWN_LEFT: case BUTTON_DOWN: case BUTTON_DOWN_RIGHT: state.backwardHeld = true; break;
        case BUTTON_RIGHT: state.turnRightHeld = true; break;
        case BUTTON_START: return true;
        case BUTTON_SELECT: state.newMazeRequested = true; break;
        case BUTTON_R: savedPosition = {Player.x, Player.y}; break;
        case BUTTON_L: Player.x = savedPosition.x; Player.y = savedPosition.y; break;
        case BUTTON_A: showStats = !showStats; break;
        case BUTTON_B: case BUTTON_CLICK: showCompass = !showCompass; break;
        case BUTTON_X: state.runXHeld = true; break;
        case BUTTON_Y: state.runYHeld = true; break;
        default: break;
    }
    return false;
}

// Handles one button release; returns true when it ends the maze (Start).
bool HandleRelease(PlayState& state, int button) {
    switch (button) {
        case BUTTON_UP: case BUTTON_UP_LEFT: case BUTTON_UP_RIGHT: state.forwardHeld = false; break;
        case BUTTON_LEFT: state.turnLeftHeld = false; break;
        case BUTTON_DOWN_LEFT: case BUTTON_DOWN: case BUTTON_DOWN_RIGHT: state.backwardHeld = false; break;
        case BUTTON_RIGHT: state.turnRightHeld = false; break;
        case BUTTON_START: return true;
        case BUTTON_X: state.runXHeld = false; break;
        case BUTTON_Y: state.runYHeld = false; break;
        default: break;
    }
    return false;
}

bool InGoalBox() {
    return Level.goalMinX < Player.x && Player.x < Level.goalMaxX &&
           Level.goalMinY < Player.y && Player.y < Level.goalMaxY;
}

}  // namespace

bool IsCellOpen(const char* cells, int32_t width, int32_t height, int32_t x, int32_t y) {
    // The bounds in 64 bits: a width or height from a caller other than the
    // loader may be too large for 64 * width to fit in 32.
    if (x < 0 || x >= int64_t{CELL_SIZE} * width || y < 0 || y >= int64_t{CELL_SIZE} * height) {
        std::puts("out");
        return false;
    }
    if (cells[x / CELL_SIZE + width * (y / CELL_SIZE)] == 'X') {
        std::puts("whops");
        return false;
    }
    return true;
}

PlayOutcome PlayLevel(const char* fileName) {
    LoadLevel(fileName);
    return PlayLoadedLevel();
}

PlayOutcome PlayLoadedLevel() {
    SetFontSize(PLAY_FONT_SIZE);
    PlayState state{};
    for (;;) {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        DrawFrame(screen, Level, Player, WallColours);
        PlatformPresent(screen);

        SDL_Event event;
        while (PlatformPollEvent(&event)) {
            bool quit = false;
            if (event.type == SDL_JOYBUTTONDOWN) quit = HandlePress(state, event.jbutton.button);
            else if (event.type == SDL_JOYBUTTONUP) quit = HandleRelease(state, event.jbutton.button);
            if (quit) {
                SetFontSize(MENU_FONT_SIZE);
                return PlayOutcome::QuitToMenu;
            }
        }

        const int32_t step = StepLength(state);
        if (state.backwardHeld) TryStep(step, true);
        if (state.turnLeftHeld) Player.angle = AddAngle(Player.angle, TURN_DEGREES);
        if (state.turnRightHeld) Player.angle = AddAngle(Player.angle, -TURN_DEGREES);
        if (state.forwardHeld) TryStep(step, false);

        if (InGoalBox()) return PlayOutcome::Won;
        if (state.newMazeRequested) return PlayOutcome::NewMaze;
    }
}
