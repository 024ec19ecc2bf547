// The keyboard as a player uses it: each key's press and release go through
// the desktop's translation into the real play loop and win screen, and must
// do there what the handheld control the key stands for does.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/controls.h"
#include "base/screen.h"
#include "maze/level.h"
#include "maze/play.h"
#include "maze/selection.h"
#include "platform/keymap.h"
#include "platform/scripted/scripted.h"
#include "support/fixture.h"
#include "view/frame.h"

namespace {

constexpr const char* LEVEL = "Quorvel/keys.qlv";

// An open 12 x 9 hall; the start (96, 96) faces east, the goal far off.
constexpr const char* HALL =
    "12\n9\n0\n2\n2\n9\n7\n"
    "XXXXXXXXXXXX\nX0000000000X\nX0000000000X\nX0000000000X\nX0000000000X\n"
    "X0000000000X\nX0000000000X\nX0000000000X\nXXXXXXXXXXXX\n";

// The keys that stand for handheld controls, as the README lists them.
struct KeyControl {
    SDLKey key;
    int button;
};
const KeyControl KEY_CONTROLS[] = {
    {SDLK_UP, BUTTON_UP},           {SDLK_HOME, BUTTON_UP_LEFT},      {SDLK_PAGEUP, BUTTON_UP_RIGHT},
    {SDLK_DOWN, BUTTON_DOWN},       {SDLK_END, BUTTON_DOWN_LEFT},     {SDLK_PAGEDOWN, BUTTON_DOWN_RIGHT},
    {SDLK_LEFT, BUTTON_LEFT},       {SDLK_RIGHT, BUTTON_RIGHT},       {SDLK_RETURN, BUTTON_START},
    {SDLK_KP_ENTER, BUTTON_START},  {SDLK_TAB, BUTTON_SELECT},        {SDLK_r, BUTTON_R},
    {SDLK_l, BUTTON_L},             {SDLK_a, BUTTON_A},               {SDLK_b, BUTTON_B},
    {SDLK_SPACE, BUTTON_B},         {SDLK_x, BUTTON_X},               {SDLK_y, BUTTON_Y},
    {SDLK_c, BUTTON_CLICK},         {SDLK_PLUS, BUTTON_VOLUME_UP},    {SDLK_EQUALS, BUTTON_VOLUME_UP},
    {SDLK_KP_PLUS, BUTTON_VOLUME_UP}, {SDLK_KP_EQUALS, BUTTON_VOLUME_UP}, {SDLK_MINUS, BUTTON_VOLUME_DOWN},
    {SDLK_KP_MINUS, BUTTON_VOLUME_DOWN},
};

SDL_Event ThroughDesktop(SDL_Event event) {
    TranslateKeyEvent(&event);
    return event;
}

// What a player sees of one maze: every frame's position, angle and HUD
// flags, the stored position, and how the maze ended.
struct PlayTrace {
    std::vector<std::string> frames;
    int32_t savedX = 0;
    int32_t savedY = 0;
    PlayOutcome outcome = PlayOutcome::QuitToMenu;

    bool operator==(const PlayTrace& other) const {
        return frames == other.frames && savedX == other.savedX && savedY == other.savedY &&
               outcome == other.outcome;
    }
};

std::ostream& operator<<(std::ostream& out, const PlayTrace& trace) {
    for (const std::string& frame : trace.frames) out << frame << "; ";
    return out << "saved " << trace.savedX << "," << trace.savedY << " outcome " << static_cast<int>(trace.outcome);
}

class KeyboardTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        WriteFile(LEVEL, HALL);
    }

    // A control pressed and held while the player also walks forward for two
    // passes (so that the run buttons show), then let go; Start ends the maze.
    static PlayTrace Play(const SDL_Event* press, const SDL_Event* release) {
        std::vector<Drain> drains(7);
        if (press != nullptr) drains[0].push_back(*press);
        drains[2].push_back(Press(BUTTON_UP));
        if (release != nullptr) drains[4].push_back(*release);
        drains[4].push_back(Release(BUTTON_UP));
        drains[6].push_back(Press(BUTTON_START));

        savedPosition = {0, 0};
        showStats = 0;
        showCompass = 1;
        PlayTrace trace;
        ScriptStart(drains);
        ScriptOnPresent([&trace](SDL_Surface*, int) {
            trace.frames.push_back(std::to_string(Player.x) + "," + std::to_string(Player.y) + " at " +
                                   std::to_string(Player.angle) + " stats " + std::to_string(showStats) +
                                   " compass " + std::to_string(showCompass));
        });
        StartCapture();  // the refused steps after a jump into the corner
        trace.outcome = PlayLevel(LEVEL);
        StopCapture();
        trace.savedX = savedPosition.x;
        trace.savedY = savedPosition.y;
        showStats = 0;
        showCompass = 1;
        return trace;
    }

    static PlayTrace PlayKey(SDLKey key) {
        const SDL_Event press = ThroughDesktop(KeyDown(key));
        const SDL_Event release = ThroughDesktop(KeyUp(key));
        return Play(&press, &release);
    }

    static PlayTrace PlayButton(int button) {
        const SDL_Event press = Press(button);
        const SDL_Event release = Release(button);
        return Play(&press, &release);
    }

    // Whether a press of key (through the desktop) leaves the win screen,
    // which only a button press does.
    static bool KeyLeavesTheWinScreen(SDLKey key) {
        ScriptStart({{ThroughDesktop(KeyDown(key))}});
        try {
            ShowWinScreen(screen);
            return true;
        } catch (const ScriptRanOut&) {
            return false;
        }
    }
};

}  // namespace

TEST_F(KeyboardTest, EachKeyPlaysAsItsHandheldControl) {
    const PlayTrace untouched = Play(nullptr, nullptr);
    for (const KeyControl& control : KEY_CONTROLS) {
        SCOPED_TRACE("key " + std::to_string(control.key) + " as button " + std::to_string(control.button));
        const PlayTrace asButton = PlayButton(control.button);
        EXPECT_EQ(PlayKey(control.key), asButton);
        // Every control does something in play but the volume buttons; those
        // show that they are buttons by leaving the win screen.
        const bool volume = control.button == BUTTON_VOLUME_UP || control.button == BUTTON_VOLUME_DOWN;
        EXPECT_EQ(asButton == untouched, volume) << asButton;
        EXPECT_TRUE(KeyLeavesTheWinScreen(control.key));
    }
}

// Escape, Clear and s stay keys for the menus and the splash wait, and so
// does every key not listed above: play and the win screen ignore them.
TEST_F(KeyboardTest, EveryOtherKeyStaysAKey) {
    std::set<int> standIns;
    for (const KeyControl& control : KEY_CONTROLS) standIns.insert(control.key);
    for (int key = SDLK_FIRST; key < SDLK_LAST; ++key) {
        if (standIns.count(key) != 0) continue;
        SCOPED_TRACE("key " + std::to_string(key));
        for (SDL_Event event : {KeyDown(static_cast<SDLKey>(key)), KeyUp(static_cast<SDLKey>(key))}) {
            const SDL_Event translated = ThroughDesktop(event);
            ASSERT_EQ(translated.type, event.type);
            ASSERT_EQ(translated.key.keysym.sym, key);
        }
    }
    const PlayTrace untouched = Play(nullptr, nullptr);
    for (SDLKey key : {SDLK_ESCAPE, SDLK_CLEAR, SDLK_s, SDLK_z, SDLK_F1}) {
        SCOPED_TRACE("key " + std::to_string(key));
        EXPECT_EQ(PlayKey(key), untouched);
        EXPECT_FALSE(KeyLeavesTheWinScreen(key));
    }
}

// Only key events are translated: a quit event has the type number 12, the
// same as the Clear key's code, and must reach the game as it is.
TEST(KeyTranslation, OtherEventsAreUntouched) {
    SDL_Event motion{};
    motion.motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5;
    for (SDL_Event event : {QuitEvent(), Press(BUTTON_B), Release(BUTTON_LEFT), motion}) {
        SCOPED_TRACE("event type " + std::to_string(event.type));
        const SDL_Event translated = ThroughDesktop(event);
        EXPECT_EQ(std::memcmp(&translated, &event, sizeof event), 0);
    }
}
