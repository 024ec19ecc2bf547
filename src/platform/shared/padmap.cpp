#include "platform/shared/padmap.h"

#include <cstdint>
#include <cstdlib>

#include "base/controls.h"

namespace {

constexpr int NO_BUTTON = -1;

constexpr int PAD_DPAD_UP = 11;
constexpr int PAD_DPAD_DOWN = 12;
constexpr int PAD_DPAD_LEFT = 13;
constexpr int PAD_DPAD_RIGHT = 14;
constexpr int PAD_STICK_X = 0;
constexpr int PAD_STICK_Y = 1;

// Controller button n stands for PAD_BUTTONS[n], by place on the handheld
// (A left, B right, X bottom, Y top): B, which selects in the menus, is the
// east button and Y, back, the north one, as their labels on most pads say.
constexpr std::array<int, 11> PAD_BUTTONS = {
    BUTTON_X,       // 0 south
    BUTTON_B,       // 1 east
    BUTTON_A,       // 2 west
    BUTTON_Y,       // 3 north
    BUTTON_SELECT,  // 4 Back
    NO_BUTTON,      // 5 Guide: the desktop's own
    BUTTON_START,   // 6 Start
    BUTTON_CLICK,   // 7 left stick click
    NO_BUTTON,      // 8 right stick click
    BUTTON_L,       // 9 left shoulder
    BUTTON_R,       // 10 right shoulder
};

// The direction button for a step (dx, dy), each -1, 0 or 1 with dy < 0 up,
// at index (dy + 1) * 3 + dx + 1.
constexpr std::array<int, 9> DIRECTIONS = {
    BUTTON_UP_LEFT,   BUTTON_UP,   BUTTON_UP_RIGHT,
    BUTTON_LEFT,      NO_BUTTON,   BUTTON_RIGHT,
    BUTTON_DOWN_LEFT, BUTTON_DOWN, BUTTON_DOWN_RIGHT,
};

int Direction(int dx, int dy) {
    return DIRECTIONS[static_cast<size_t>((dy + 1) * 3 + dx + 1)];
}

int DpadDirection(Uint8 arms) {
    const int dx = ((arms & SDL_HAT_RIGHT) ? 1 : 0) - ((arms & SDL_HAT_LEFT) ? 1 : 0);
    const int dy = ((arms & SDL_HAT_DOWN) ? 1 : 0) - ((arms & SDL_HAT_UP) ? 1 : 0);
    return Direction(dx, dy);
}

// Eight sectors of 45 degrees around the centre, outside a round dead zone
// (padmap.h: STICK_SECTOR_RISE / STICK_SECTOR_RUN).
int StickDirection(int32_t x, int32_t y) {
    const int64_t squared = int64_t{x} * x + int64_t{y} * y;
    if (squared <= int64_t{STICK_DEAD_ZONE} * STICK_DEAD_ZONE) return NO_BUTTON;
    const int32_t ax = std::abs(x);
    const int32_t ay = std::abs(y);
    const int dx = ax * STICK_SECTOR_RUN < ay * STICK_SECTOR_RISE ? 0 : (x > 0 ? 1 : -1);
    const int dy = ay * STICK_SECTOR_RUN < ax * STICK_SECTOR_RISE ? 0 : (y > 0 ? 1 : -1);
    return Direction(dx, dy);
}

void Add(PadEvents* out, bool down, int button) {
    out->events[static_cast<size_t>(out->count++)] = JoystickButtonEvent(down, button);
}

// After a change of the d-pad or the stick: releases the direction held and
// presses the new one, when they differ.
PadEvents UpdateDirection(PadState* state) {
    PadEvents out{};
    int direction = DpadDirection(state->dpadArms);
    if (direction == NO_BUTTON) direction = StickDirection(state->stickX, state->stickY);
    if (direction == state->heldDirection) return out;
    if (state->heldDirection != NO_BUTTON) Add(&out, false, state->heldDirection);
    if (direction != NO_BUTTON) Add(&out, true, direction);
    state->heldDirection = direction;
    return out;
}

Uint8 DpadArm(int button) {
    switch (button) {
        case PAD_DPAD_UP: return SDL_HAT_UP;
        case PAD_DPAD_DOWN: return SDL_HAT_DOWN;
        case PAD_DPAD_LEFT: return SDL_HAT_LEFT;
        case PAD_DPAD_RIGHT: return SDL_HAT_RIGHT;
        default: return 0;
    }
}

PadEvents TranslateButton(PadState* state, const SDL_JoyButtonEvent& button) {
    const bool down = button.type == SDL_JOYBUTTONDOWN;
    const Uint8 arm = DpadArm(button.button);
    if (arm != 0) {
        if (down) state->dpadArms = static_cast<Uint8>(state->dpadArms | arm);
        else state->dpadArms = static_cast<Uint8>(state->dpadArms & ~arm);
        return UpdateDirection(state);
    }
    PadEvents out{};
    if (button.button < PAD_BUTTONS.size() && PAD_BUTTONS[button.button] != NO_BUTTON) {
        Add(&out, down, PAD_BUTTONS[button.button]);
    }
    return out;
}

}  // namespace

SDL_Event JoystickButtonEvent(bool down, int button) {
    SDL_Event event{};
    event.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = 0;
    event.jbutton.button = static_cast<Uint8>(button);
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

bool ControllerHintOn(const char* value) {
    return value != nullptr && std::atoi(value) != 0;
}

PadEvents TranslatePadEvent(PadState* state, const SDL_Event& event) {
    switch (event.type) {
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            return TranslateButton(state, event.jbutton);
        case SDL_JOYAXISMOTION:
            if (event.jaxis.axis == PAD_STICK_X) state->stickX = event.jaxis.value;
            else if (event.jaxis.axis == PAD_STICK_Y) state->stickY = event.jaxis.value;
            else return PadEvents{};
            return UpdateDirection(state);
        case SDL_JOYHATMOTION:
            // sdl12-compat reports the d-pad as buttons; a hat, should one
            // come, holds the same arms.
            state->dpadArms = static_cast<Uint8>(event.jhat.value & 0x0F);
            return UpdateDirection(state);
        case SDL_JOYBALLMOTION:
            return PadEvents{};
        default: {
            PadEvents out{};
            out.events[0] = event;
            out.count = 1;
            return out;
        }
    }
}
