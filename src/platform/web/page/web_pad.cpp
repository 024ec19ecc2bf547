#include "platform/web/page/web_pad.h"

#include <emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/controls.h"
#include "platform/shared/padmap.h"

namespace {

constexpr int NO_BUTTON = -1;
constexpr int NO_PAD = -1;
constexpr int PAD_BUTTONS_READ = 32;  // buttons of a pad beyond these are never looked at
constexpr Uint8 STICK_X_AXIS = 0;     // the left stick, in both layouts
constexpr Uint8 STICK_Y_AXIS = 1;

// The browser's standard layout, button by button, as the game-controller
// numbers the pad mapping reads (padmap.h lists them).
constexpr std::array<int, 17> STANDARD_TO_CONTROLLER = {
    0,          // 0 bottom face button
    1,          // 1 right face button
    2,          // 2 left face button
    3,          // 3 top face button
    9,          // 4 left shoulder
    10,         // 5 right shoulder
    NO_BUTTON,  // 6 left trigger
    NO_BUTTON,  // 7 right trigger
    4,          // 8 back, select
    6,          // 9 start
    7,          // 10 left stick click
    8,          // 11 right stick click
    11,         // 12 d-pad up
    12,         // 13 d-pad down
    13,         // 14 d-pad left
    14,         // 15 d-pad right
    5,          // 16 guide
};

// One look at the gamepad the game uses, filled in by ReadGamepad.
struct GamepadReading {
    int32_t index = NO_PAD;  // its place in the browser's list of pads, or NO_PAD
    int32_t standard = 0;    // 1 when it has the browser's standard layout
    uint32_t buttons = 0;    // bit n set while button n is pressed
    int32_t stickX = 0;      // the left stick, -32767..32767, negative left and up
    int32_t stickY = 0;
    int32_t newPad = 0;      // 1 when the pad at index is not the one read last time
};
static_assert(sizeof(GamepadReading) == 6 * sizeof(int32_t), "ReadGamepad fills six 32-bit fields");

// Keeps the pad at index current while it is connected, else takes the first
// connected one. A page that cannot list pads has none.
EM_JS(void, ReadGamepad, (int32_t current, GamepadReading* reading), {
    var pads = [];
    try {
        pads = (navigator.getGamepads && navigator.getGamepads()) || [];
    } catch (error) {
        pads = [];
    }
    var usable = function(pad) { return pad && pad.connected !== false && pad.buttons && pad.axes; };
    var index = usable(pads[current]) ? current : -1;
    for (var i = 0; index < 0 && i < pads.length; i++) {
        if (usable(pads[i])) index = i;
    }
    var base = reading >> 2;
    if (index < 0) {
        HEAP32[base] = -1;
        Module.gamepadTaken = null;
        return;
    }
    var pad = pads[index];
    var bits = 0;
    for (var b = 0; b < pad.buttons.length && b < 32; b++) {
        var button = pad.buttons[b];
        if (typeof button == 'object' ? button.pressed : button > 0.5) bits |= 1 << b;
    }
    var axis = function(n) {
        var value = Number(pad.axes[n]) || 0;
        return Math.round(Math.max(-1, Math.min(1, value)) * 32767);
    };
    var name = index + ':' + pad.id;
    HEAP32[base] = index;
    HEAP32[base + 1] = pad.mapping === 'standard' ? 1 : 0;
    HEAP32[base + 2] = bits;
    HEAP32[base + 3] = axis(0);
    HEAP32[base + 4] = axis(1);
    HEAP32[base + 5] = Module.gamepadTaken === name ? 0 : 1;
    Module.gamepadTaken = name;
});

// The line naming the pad the game now uses, as the desktop game prints one.
EM_JS(void, AnnouncePad, (int32_t index, int32_t standard), {
    var pads = (navigator.getGamepads && navigator.getGamepads()) || [];
    if (index < 0 || !pads[index]) {
        console.info('Gamepad: none');
    } else {
        console.info('Gamepad: ' + (pads[index].id || 'unnamed') +
                     (standard ? ' (standard layout)' : ' (buttons by their numbers)'));
    }
});

// The page's touch controls (touch.js), by the names it gives them: each a
// handheld button of its own, as a key is (so two arrows held are two
// buttons, and the gaps between the arrows the stick's diagonals), not a
// controller's d-pad, whose arms make up one stick direction.
struct TouchButton {
    const char* name;
    int button;
};
constexpr std::array<TouchButton, 16> TOUCH_BUTTONS = {{
    {"Up", BUTTON_UP}, {"Down", BUTTON_DOWN}, {"Left", BUTTON_LEFT}, {"Right", BUTTON_RIGHT},
    {"UpLeft", BUTTON_UP_LEFT}, {"UpRight", BUTTON_UP_RIGHT},
    {"DownLeft", BUTTON_DOWN_LEFT}, {"DownRight", BUTTON_DOWN_RIGHT},
    {"A", BUTTON_A}, {"B", BUTTON_B}, {"X", BUTTON_X}, {"Y", BUTTON_Y},
    {"L", BUTTON_L}, {"R", BUTTON_R}, {"Select", BUTTON_SELECT}, {"Start", BUTTON_START},
}};

EM_JS(void, NameTouchButton, (const char* name, int button), {
    (Module.touchButtons = Module.touchButtons || {})[UTF8ToString(name)] = button;
});

// How the touch d-pad divides the gaps between its arrows: as the stick's sectors.
EM_JS(void, ShareTouchSectors, (int rise, int run), { Module.touchAxisShare = rise / run; });

// The next press or release of the touch controls, as the handheld button's
// number times two plus one for a press; -1 when none waits. A name the
// table lacks is passed over.
EM_JS(int, NextTouchInput, (), {
    var queue = Module.touchInput;
    while (queue && queue.length) {
        var input = queue.shift();
        var button = (Module.touchButtons || {})[input.name];
        if (button !== undefined) return button * 2 + (input.down ? 1 : 0);
    }
    return -1;
});

GamepadReading padHeld;  // what the game holds from the pad, as last read
PadState padState;

// Handheld events made and not yet handed out. A poll makes at most two for
// each button and stick axis, twice over when the pad changes.
constexpr size_t PENDING_SIZE = 4 * (PAD_BUTTONS_READ + 2);
std::array<SDL_Event, PENDING_SIZE> pending{};
size_t pendingFirst = 0;
size_t pendingCount = 0;

void Push(const SDL_Event& event) {
    if (pendingCount == pending.size()) return;  // not reached: the size covers a whole poll
    pending[(pendingFirst + pendingCount) % pending.size()] = event;
    ++pendingCount;
}

void PushAll(const PadEvents& events) {
    for (int i = 0; i < events.count; ++i) Push(events.events[static_cast<size_t>(i)]);
}

SDL_Event AxisEvent(Uint8 axis, int32_t value) {
    SDL_Event event{};
    event.jaxis.type = SDL_JOYAXISMOTION;
    event.jaxis.which = 0;
    event.jaxis.axis = axis;
    event.jaxis.value = static_cast<Sint16>(value);
    return event;
}

// A standard layout button pressed or released, through the pad mapping.
void StandardButton(PadState* state, int button, bool down) {
    if (button < 0 || static_cast<size_t>(button) >= STANDARD_TO_CONTROLLER.size()) return;
    const int controller = STANDARD_TO_CONTROLLER[static_cast<size_t>(button)];
    if (controller == NO_BUTTON) return;
    PushAll(TranslatePadEvent(state, JoystickButtonEvent(down, controller)));
}

// The events that take the game from holding `from` to holding `to`, both
// readings of one pad.
void Change(const GamepadReading& from, const GamepadReading& to) {
    for (int button = 0; button < PAD_BUTTONS_READ; ++button) {
        const bool was = (from.buttons >> button) & 1U;
        const bool is = (to.buttons >> button) & 1U;
        if (was == is) continue;
        if (to.standard) {
            StandardButton(&padState, button, is);
        } else if (button < BUTTON_COUNT) {
            Push(JoystickButtonEvent(is, button));  // a plain joystick's button by its number
        }
    }
    if (!to.standard) return;
    if (from.stickX != to.stickX) PushAll(TranslatePadEvent(&padState, AxisEvent(STICK_X_AXIS, to.stickX)));
    if (from.stickY != to.stickY) PushAll(TranslatePadEvent(&padState, AxisEvent(STICK_Y_AXIS, to.stickY)));
}

// The same pad holding nothing.
GamepadReading Idle(const GamepadReading& reading) {
    GamepadReading idle;
    idle.index = reading.index;
    idle.standard = reading.standard;
    return idle;
}

}  // namespace

void WebPadVideoReady() {
    SDL_JoystickEventState(SDL_IGNORE);
    for (const TouchButton& touch : TOUCH_BUTTONS) NameTouchButton(touch.name, touch.button);
    ShareTouchSectors(STICK_SECTOR_RISE, STICK_SECTOR_RUN);
}

void WebPadPoll() {
    GamepadReading now;
    ReadGamepad(padHeld.index, &now);
    if (now.index != padHeld.index || now.newPad) {
        // The old pad lets go of all it held before the new one counts.
        if (padHeld.index != NO_PAD) Change(padHeld, Idle(padHeld));
        if (now.index != NO_PAD || padHeld.index != NO_PAD) AnnouncePad(now.index, now.standard);
        padHeld = Idle(now);
    }
    if (now.index == NO_PAD) return;
    Change(padHeld, now);
    padHeld = now;
}

bool WebPadNextEvent(SDL_Event* event) {
    while (pendingCount == 0) {
        const int input = NextTouchInput();
        if (input < 0) return false;
        Push(JoystickButtonEvent((input % 2) == 1, input / 2));
    }
    *event = pending[pendingFirst];
    pendingFirst = (pendingFirst + 1) % pending.size();
    --pendingCount;
    return true;
}
