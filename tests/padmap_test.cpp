// The game controller as the handheld's controls: directions from the d-pad
// and the left stick, buttons by place, and every screen reached with the pad
// alone.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/screen.h"
#include "base/settings.h"
#include "base/text.h"
#include "maze/level.h"
#include "menu/menu.h"
#include "platform/scripted/scripted.h"
#include "platform/shared/padmap.h"
#include "support/fixture.h"

namespace {

// sdl12-compat's game-controller layout (SDL2's controller numbering).
constexpr Uint8 PAD_SOUTH = 0;
constexpr Uint8 PAD_EAST = 1;
constexpr Uint8 PAD_WEST = 2;
constexpr Uint8 PAD_NORTH = 3;
constexpr Uint8 PAD_BACK = 4;
constexpr Uint8 PAD_GUIDE = 5;
constexpr Uint8 PAD_START = 6;
constexpr Uint8 PAD_LEFT_CLICK = 7;
constexpr Uint8 PAD_RIGHT_CLICK = 8;
constexpr Uint8 PAD_LEFT_SHOULDER = 9;
constexpr Uint8 PAD_RIGHT_SHOULDER = 10;
constexpr Uint8 PAD_UP = 11;
constexpr Uint8 PAD_DOWN = 12;
constexpr Uint8 PAD_LEFT = 13;
constexpr Uint8 PAD_RIGHT = 14;
constexpr Uint8 STICK_X = 0;
constexpr Uint8 STICK_Y = 1;
constexpr Sint16 FULL = 32767;

SDL_Event PadButton(bool down, Uint8 button) {
    SDL_Event event{};
    event.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.button = button;
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

SDL_Event PadAxis(Uint8 axis, Sint16 value) {
    SDL_Event event{};
    event.jaxis.type = SDL_JOYAXISMOTION;
    event.jaxis.axis = axis;
    event.jaxis.value = value;
    return event;
}

SDL_Event PadHat(Uint8 value) {
    SDL_Event event{};
    event.jhat.type = SDL_JOYHATMOTION;
    event.jhat.value = value;
    return event;
}

// One controller feeding the game: translates events and keeps the game's view
// of which handheld buttons are down, failing the test on a press of a button
// already down, a release of one that is up, or two directions down at once.
class Pad {
public:
    // The handheld events the inputs gave, as "+n" (press) and "-n" (release).
    std::vector<std::string> Feed(const std::vector<SDL_Event>& inputs) {
        std::vector<std::string> log;
        for (const SDL_Event& input : inputs) {
            PadEvents out = TranslatePadEvent(&state_, input);
            for (int k = 0; k < out.count; ++k) log.push_back(Apply(out.events[static_cast<size_t>(k)]));
        }
        return log;
    }

    std::set<int> down;

private:
    std::string Apply(const SDL_Event& event) {
        const bool press = event.type == SDL_JOYBUTTONDOWN;
        EXPECT_TRUE(press || event.type == SDL_JOYBUTTONUP) << "event type " << int{event.type};
        EXPECT_EQ(event.jbutton.which, 0);
        EXPECT_EQ(event.jbutton.state, press ? SDL_PRESSED : SDL_RELEASED);
        const int button = event.jbutton.button;
        if (press) {
            EXPECT_TRUE(down.insert(button).second) << "button " << button << " pressed twice";
        } else {
            EXPECT_EQ(down.erase(button), 1u) << "button " << button << " released while up";
        }
        int directions = 0;
        for (int held : down) directions += held <= 7;
        EXPECT_LE(directions, 1) << "two directions down at once";
        return (press ? "+" : "-") + std::to_string(button);
    }

    PadState state_;
};

using Log = std::vector<std::string>;

struct DirectionCase {
    int button;
    std::vector<Uint8> dpad;  // d-pad buttons held
    Uint8 hat;
    Sint16 x;
    Sint16 y;
};

const std::vector<DirectionCase> DIRECTION_CASES = {
    {0, {PAD_UP}, SDL_HAT_UP, 0, -FULL},
    {1, {PAD_UP, PAD_LEFT}, SDL_HAT_LEFTUP, -23000, -23000},
    {2, {PAD_LEFT}, SDL_HAT_LEFT, -FULL, 0},
    {3, {PAD_DOWN, PAD_LEFT}, SDL_HAT_LEFTDOWN, -23000, 23000},
    {4, {PAD_DOWN}, SDL_HAT_DOWN, 0, FULL},
    {5, {PAD_DOWN, PAD_RIGHT}, SDL_HAT_RIGHTDOWN, 23000, 23000},
    {6, {PAD_RIGHT}, SDL_HAT_RIGHT, FULL, 0},
    {7, {PAD_UP, PAD_RIGHT}, SDL_HAT_RIGHTUP, 23000, -23000},
};

}  // namespace

TEST(Padmap, EveryDirectionFromTheDpadAHatAndTheStickIsPressedAndReleasedOnce) {
    for (const DirectionCase& c : DIRECTION_CASES) {
        SCOPED_TRACE("direction " + std::to_string(c.button));
        const std::string press = "+" + std::to_string(c.button);
        const std::string release = "-" + std::to_string(c.button);
        {
            Pad pad;
            std::vector<SDL_Event> arms, letGo;
            for (Uint8 arm : c.dpad) {
                arms.push_back(PadButton(true, arm));
                letGo.push_back(PadButton(false, arm));
            }
            Log pressed = pad.Feed(arms);
            ASSERT_FALSE(pressed.empty());
            EXPECT_EQ(pressed.back(), press);
            EXPECT_EQ(pad.down, std::set<int>{c.button});
            Log released = pad.Feed(letGo);
            ASSERT_FALSE(released.empty());
            EXPECT_EQ(released.front(), release);
            EXPECT_TRUE(pad.down.empty());
        }
        {
            Pad pad;
            EXPECT_EQ(pad.Feed({PadHat(c.hat)}), Log{press});
            EXPECT_EQ(pad.Feed({PadHat(SDL_HAT_CENTERED)}), Log{release});
        }
        {
            Pad pad;
            // One axis at a time, as a real stick moves: a diagonal passes
            // through a straight direction on the way in and out.
            Log pressed = pad.Feed({PadAxis(STICK_X, c.x), PadAxis(STICK_Y, c.y)});
            ASSERT_FALSE(pressed.empty());
            EXPECT_EQ(pressed.back(), press);
            EXPECT_EQ(pad.down, std::set<int>{c.button});
            Log released = pad.Feed({PadAxis(STICK_X, 0), PadAxis(STICK_Y, 0)});
            ASSERT_FALSE(released.empty());
            EXPECT_EQ(released.front(), release);
            EXPECT_TRUE(pad.down.empty());
        }
    }
}

TEST(Padmap, TheStickCountsOnlyPastTheDeadZoneAndEachSectorIs45Degrees) {
    struct StickCase {
        Sint16 x;
        Sint16 y;
        int button;  // -1: no direction
    };
    const StickCase cases[] = {
        {0, 0, -1},         {7999, 0, -1},       {0, -8000, -1},      {-5600, 5600, -1},
        {8001, 0, 6},       {5700, 5700, 5},     {0, -8001, 0},
        {30000, 12000, 6},  {30000, 13000, 5},   {12000, -30000, 0},  {13000, -30000, 7},
        {-32768, -32768, 1}, {-32768, 0, 2},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE("stick at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        Pad pad;
        pad.Feed({PadAxis(STICK_X, c.x), PadAxis(STICK_Y, c.y)});
        EXPECT_EQ(pad.down, c.button < 0 ? std::set<int>{} : std::set<int>{c.button});
    }
    // Coming back inside the dead zone releases once; moving within it does nothing.
    Pad pad;
    EXPECT_EQ(pad.Feed({PadAxis(STICK_X, 9000)}), Log{"+6"});
    EXPECT_EQ(pad.Feed({PadAxis(STICK_X, 7000)}), Log{"-6"});
    EXPECT_EQ(pad.Feed({PadAxis(STICK_X, 3000), PadAxis(STICK_X, 0)}), Log{});
}

TEST(Padmap, AChangeOfDirectionReleasesTheOldOneBeforePressingTheNew) {
    Pad pad;
    EXPECT_EQ(pad.Feed({PadAxis(STICK_Y, -FULL)}), Log{"+0"});
    EXPECT_EQ(pad.Feed({PadAxis(STICK_X, FULL)}), (Log{"-0", "+7"}));
    EXPECT_EQ(pad.Feed({PadAxis(STICK_Y, 0)}), (Log{"-7", "+6"}));
    // Straight across from right to left in one step.
    EXPECT_EQ(pad.Feed({PadAxis(STICK_X, -FULL)}), (Log{"-6", "+2"}));
    EXPECT_EQ(pad.Feed({PadAxis(STICK_X, 0)}), Log{"-2"});

    EXPECT_EQ(pad.Feed({PadButton(true, PAD_UP)}), Log{"+0"});
    EXPECT_EQ(pad.Feed({PadButton(true, PAD_RIGHT)}), (Log{"-0", "+7"}));
    EXPECT_EQ(pad.Feed({PadButton(false, PAD_UP)}), (Log{"-7", "+6"}));
    EXPECT_EQ(pad.Feed({PadButton(false, PAD_RIGHT)}), Log{"-6"});
    EXPECT_TRUE(pad.down.empty());
}

TEST(Padmap, DpadAndStickTogetherHoldOneDirectionAndLeaveNothingDown) {
    Pad pad;
    EXPECT_EQ(pad.Feed({PadAxis(STICK_Y, -FULL)}), Log{"+0"});
    // The same direction from the d-pad: no second press, and letting the
    // d-pad go leaves the stick's direction down.
    EXPECT_EQ(pad.Feed({PadButton(true, PAD_UP)}), Log{});
    EXPECT_EQ(pad.Feed({PadButton(false, PAD_UP)}), Log{});
    EXPECT_EQ(pad.down, std::set<int>{0});
    // Another direction from the d-pad wins while it is held.
    EXPECT_EQ(pad.Feed({PadButton(true, PAD_RIGHT)}), (Log{"-0", "+6"}));
    EXPECT_EQ(pad.Feed({PadAxis(STICK_Y, 0), PadAxis(STICK_X, -FULL)}), Log{});
    EXPECT_EQ(pad.Feed({PadButton(false, PAD_RIGHT)}), (Log{"-6", "+2"}));
    EXPECT_EQ(pad.Feed({PadHat(SDL_HAT_DOWN)}), (Log{"-2", "+4"}));
    EXPECT_EQ(pad.Feed({PadAxis(STICK_X, 0)}), Log{});
    EXPECT_EQ(pad.Feed({PadHat(SDL_HAT_CENTERED)}), Log{"-4"});
    EXPECT_TRUE(pad.down.empty());

    // A long mixed run keeps the same rules at every step (the Pad checks
    // them) and nothing stays down once everything is let go.
    Pad mixed;
    Uint32 seed = 12345;
    auto next = [&seed](Uint32 range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    const Uint8 arms[] = {PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT};
    for (int k = 0; k < 5000; ++k) {
        switch (next(4)) {
            case 0: mixed.Feed({PadButton(next(2) == 0, arms[next(4)])}); break;
            case 1: mixed.Feed({PadHat(static_cast<Uint8>(next(16)))}); break;
            default:
                mixed.Feed({PadAxis(static_cast<Uint8>(next(2)), static_cast<Sint16>(next(65536) - 32768))});
                break;
        }
    }
    mixed.Feed({PadButton(false, PAD_UP), PadButton(false, PAD_DOWN), PadButton(false, PAD_LEFT),
                PadButton(false, PAD_RIGHT), PadAxis(STICK_X, 0), PadAxis(STICK_Y, 0), PadHat(0)});
    EXPECT_TRUE(mixed.down.empty());
}

TEST(Padmap, ButtonsGiveTheHandheldButtonAtTheSamePlaceAndNeverTheirOwnNumbers) {
    struct ButtonCase {
        Uint8 pad;
        int handheld;
    };
    const ButtonCase cases[] = {
        {PAD_WEST, 12},  {PAD_EAST, 13},  {PAD_SOUTH, 14},         {PAD_NORTH, 15},
        {PAD_START, 8},  {PAD_BACK, 9},   {PAD_RIGHT_SHOULDER, 10}, {PAD_LEFT_SHOULDER, 11},
        {PAD_LEFT_CLICK, 18},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE("controller button " + std::to_string(c.pad));
        Pad pad;
        EXPECT_EQ(pad.Feed({PadButton(true, c.pad)}), Log{"+" + std::to_string(c.handheld)});
        EXPECT_EQ(pad.Feed({PadButton(false, c.pad)}), Log{"-" + std::to_string(c.handheld)});
    }
    // Buttons and axes with no handheld meaning give nothing at all.
    Pad pad;
    for (Uint8 button : {PAD_GUIDE, PAD_RIGHT_CLICK, Uint8{15}, Uint8{16}, Uint8{20}, Uint8{255}}) {
        EXPECT_EQ(pad.Feed({PadButton(true, button), PadButton(false, button)}), Log{}) << "button " << int{button};
    }
    for (Uint8 axis : {Uint8{2}, Uint8{3}, Uint8{4}, Uint8{5}}) {
        EXPECT_EQ(pad.Feed({PadAxis(axis, FULL), PadAxis(axis, -FULL)}), Log{}) << "axis " << int{axis};
    }
    SDL_Event ball{};
    ball.jball.type = SDL_JOYBALLMOTION;
    ball.jball.xrel = 40;
    EXPECT_EQ(pad.Feed({ball}), Log{});
}

TEST(Padmap, EventsFromElsewherePassUnchanged) {
    SDL_Event motion{};
    motion.motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 7;
    for (SDL_Event event : {KeyDown(SDLK_b), KeyUp(SDLK_RETURN), QuitEvent(), motion}) {
        SCOPED_TRACE("event type " + std::to_string(event.type));
        PadState state;
        PadEvents out = TranslatePadEvent(&state, event);
        ASSERT_EQ(out.count, 1);
        EXPECT_EQ(std::memcmp(&out.events[0], &event, sizeof event), 0);
    }
}

TEST(Padmap, TheHintIsOnForAnyNonZeroNumber) {
    EXPECT_FALSE(ControllerHintOn(nullptr));
    EXPECT_FALSE(ControllerHintOn("0"));
    EXPECT_FALSE(ControllerHintOn("no"));
    EXPECT_FALSE(ControllerHintOn(""));
    EXPECT_TRUE(ControllerHintOn("1"));
    EXPECT_TRUE(ControllerHintOn("2"));
}

namespace {

// A 5 x 5 room: the player starts at column 3, row 5, facing row 0 (90
// degrees); the goal is out of the way at column 2, row 2.
constexpr const char* ROOM_LEVEL =
    "5 5 90 3 5 2 2\n"
    "XXXXXX000XX000XX000XX000XX000XXXXXX";

// What the screen shows, told by what only that screen draws.
std::string ScreenName(SDL_Surface* surface) {
    const int sky = 320 * 120 - CountNot(surface, 0, 0, 320, 120, 0x0149FF);
    if (sky > 0) return "play";
    if (CountNot(surface, 0, 90, 100, 8, 0x000000) > 0) return "info";  // "-----------Instructions"
    if (CountNot(surface, 0, 0, 100, 18, 0x000000) > 0) return "credits";  // "Lead Programmer"
    if (CountNot(surface, 305, 50, 15, 15, 0x000000) == 225) return "settings";  // the wall 1 swatch
    return "main";
}

// Passes of controller events, translated as the desktop does, as a script.
std::vector<Drain> PadScript(const std::vector<std::vector<SDL_Event>>& passes) {
    PadState state;
    std::vector<Drain> drains;
    for (const std::vector<SDL_Event>& pass : passes) {
        Drain drain;
        for (const SDL_Event& input : pass) {
            PadEvents out = TranslatePadEvent(&state, input);
            for (int k = 0; k < out.count; ++k) drain.push_back(out.events[static_cast<size_t>(k)]);
        }
        drains.push_back(drain);
    }
    return drains;
}

std::vector<SDL_Event> Tap(Uint8 button) {
    return {PadButton(true, button), PadButton(false, button)};
}

}  // namespace

using PadMenuTest = VideoTest;

TEST_F(PadMenuTest, EveryScreenIsReachedAndLeftWithThePadAlone) {
    WriteFile("Quorvel/lvl0.qlv", ROOM_LEVEL);
    WallColours = {108, 0, 2, 185, 0, 3};
    backdrop = nullptr;
    SetFontSize(MENU_FONT_SIZE);

    std::vector<std::vector<SDL_Event>> passes = {
        Tap(PAD_DOWN), Tap(PAD_EAST),                // Settings
        {PadAxis(STICK_X, FULL)}, {}, {}, {}, {},    // hold right: five steps up
        {PadAxis(STICK_X, 0)}, Tap(PAD_EAST),        // save, back to the main menu
        {PadAxis(STICK_Y, FULL)}, {PadAxis(STICK_Y, 0)},
        {PadAxis(STICK_Y, FULL)}, {PadAxis(STICK_Y, 0)},
        Tap(PAD_EAST), Tap(PAD_NORTH),               // Info and back
        Tap(PAD_DOWN), Tap(PAD_DOWN), Tap(PAD_DOWN),
        Tap(PAD_EAST), Tap(PAD_NORTH),               // Credits and back
        Tap(PAD_EAST),                               // Play
        {PadAxis(STICK_Y, -FULL)}, {}, {}, {}, {}, {}, {}, {}, {}, {},
        {PadAxis(STICK_Y, 0)}, Tap(PAD_START),       // ten steps forward, back to the menu
        Tap(PAD_NORTH),                              // quit
    };
    ScriptStart(PadScript(passes));
    std::vector<std::string> screens;
    ScriptOnPresent([&screens](SDL_Surface* surface, int) {
        std::string name = ScreenName(surface);
        if (screens.empty() || screens.back() != name) screens.push_back(name);
    });

    StartCapture();
    RunMenuLoop();
    StopCapture();

    EXPECT_EQ(screens, (std::vector<std::string>{"main", "settings", "main", "info", "main", "credits", "main",
                                                 "play", "main"}));
    EXPECT_EQ(ScriptEventsLeft(), 0u);
    EXPECT_EQ(ReadFile(SETTINGS_PATH), "113\n0\n2\n185\n0\n3\n");
    EXPECT_EQ(Player.x, 160);
    EXPECT_EQ(Player.y, 288 - 10 * 4);
}
