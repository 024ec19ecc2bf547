// Which game-controller inputs stand for which handheld buttons, on a desktop
// (desktop_pad) and in the browser (web_pad, which numbers the browser's
// standard gamepad layout and the page's touch controls in this layout).
//
// With sdl12-compat's SDL12COMPAT_USE_GAME_CONTROLLERS hint, every joystick is
// a game controller in SDL2's fixed layout: buttons 0 A (south), 1 B (east),
// 2 X (west), 3 Y (north), 4 Back, 5 Guide, 6 Start, 7 left stick click,
// 8 right stick click, 9 left shoulder, 10 right shoulder, 11..14 d-pad up,
// down, left, right, 15 and up extra buttons; axes 0 and 1 the left stick
// (negative up and left), 2 and 3 the right stick, 4 and 5 the triggers; no
// hats and no balls.
#pragma once

#include <SDL.h>

#include <array>

// How far from the centre the left stick must be pushed (of 32767) before it
// counts as a direction.
constexpr int STICK_DEAD_ZONE = 8000;

// The stick's eight sectors of 45 degrees: an axis counts unless the push
// along it is less than tan(22.5 degrees), taken as RISE / RUN, of the push
// along the other. The page's touch d-pad divides its gaps the same way.
constexpr int STICK_SECTOR_RISE = 29;
constexpr int STICK_SECTOR_RUN = 70;

// What the controller holds that makes up the stick direction, so that each
// change of direction is one release and one press.
struct PadState {
    Uint8 dpadArms = 0;     // d-pad arms held, as SDL_HAT_UP/RIGHT/DOWN/LEFT bits
    Sint16 stickX = 0;      // the left stick's last position
    Sint16 stickY = 0;
    int heldDirection = -1; // the direction button (0..7) the game holds down, or -1
};

// The handheld events made from one controller event, in order.
struct PadEvents {
    std::array<SDL_Event, 2> events;
    int count;
};

// A press (down) or release of joystick 0's button, as SDL reports one.
// Callers: the translation below, and the browser's pads, which give their
// buttons as such events.
SDL_Event JoystickButtonEvent(bool down, int button);

// True when sdl12-compat presents joysticks as game controllers for this value
// of SDL12COMPAT_USE_GAME_CONTROLLERS (null when unset): it reads the value as
// an integer and takes anything but 0.
bool ControllerHintOn(const char* value);

// Turns one event of a game controller into joystick-0 button events of the
// handheld. The d-pad and the left stick give the eight stick directions
// (the d-pad wins while it is held); face buttons, shoulders, Start, Back and
// the left stick click give the handheld buttons at the same places. Controller
// events with no handheld meaning give nothing. Events that do not come from
// a joystick are passed on as they are.
PadEvents TranslatePadEvent(PadState* state, const SDL_Event& event);
