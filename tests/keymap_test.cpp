// The keyboard as a player uses it: each key's press and release go through
// the desktop's translation into the real play loop and win screen, and must
// do there what the handheld control the key stands for does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/controls.h"
#include "base/screen.h"
#include "maze/level.h"
#include "maze/play.h"
#include "maze/selection.h"
#include "platform/scripted/scripted.h"
#include "platform/shared/keymap.h"
#include "support/fixture.h"
#include "view/frame.h"

namespace {

constexpr const char* LEVEL = "Quorvel/keys.qlv";

// An open 12 x 9 hall; the start (96, 96) faces east, the goal far off.
constexpr const char* HALL =
    "12\n9\n0\n2\n2\n9\n7\n"
    "XXXXXXXXXXXX\nX0000000000X\nX0000000000X\nX0000000000X\nX0000000000X\n"
    "X0000000000X\nX0000000000X\nX0000000000X\nXXXXXXXXXXXX\n";

// The README's key table ("## Keys"), which players read: each row names its
// keys ("Home, Page Up", "+ or =") and the handheld control each stands for
// ("stick up-left, up-right": one for each key; "B": the same for all;
// "(keyboard only)": the keys stay keys). The test plays the keys it lists,
// so that the table and the game cannot part.
struct KeyControl {
    SDLKey key;
    int button;  // -1: the key stays a key
};

// The README's names for keys and controls.
const std::map<std::string, SDLKey> KEY_NAMES = {
    {"Up", SDLK_UP}, {"Down", SDLK_DOWN}, {"Left", SDLK_LEFT}, {"Right", SDLK_RIGHT},
    {"Home", SDLK_HOME}, {"Page Up", SDLK_PAGEUP}, {"End", SDLK_END}, {"Page Down", SDLK_PAGEDOWN},
    {"Return", SDLK_RETURN}, {"keypad Enter", SDLK_KP_ENTER}, {"Tab", SDLK_TAB}, {"Space", SDLK_SPACE},
    {"Escape", SDLK_ESCAPE}, {"Clear", SDLK_CLEAR}, {"+", SDLK_PLUS}, {"=", SDLK_EQUALS}, {"-", SDLK_MINUS},
    {"keypad +", SDLK_KP_PLUS}, {"keypad =", SDLK_KP_EQUALS}, {"keypad -", SDLK_KP_MINUS},
};
const std::map<std::string, int> CONTROL_NAMES = {
    {"stick up", BUTTON_UP}, {"stick down", BUTTON_DOWN}, {"stick left", BUTTON_LEFT},
    {"stick right", BUTTON_RIGHT}, {"stick up-left", BUTTON_UP_LEFT}, {"stick up-right", BUTTON_UP_RIGHT},
    {"stick down-left", BUTTON_DOWN_LEFT}, {"stick down-right", BUTTON_DOWN_RIGHT}, {"stick click", BUTTON_CLICK},
    {"A", BUTTON_A}, {"B", BUTTON_B}, {"X", BUTTON_X}, {"Y", BUTTON_Y}, {"L", BUTTON_L}, {"R", BUTTON_R},
    {"Start", BUTTON_START}, {"Select", BUTTON_SELECT}, {"volume up", BUTTON_VOLUME_UP},
    {"volume down", BUTTON_VOLUME_DOWN}, {"(keyboard only)", -1},
};

std::vector<std::string> Split(std::string text, const std::vector<std::string>& separators) {
    std::vector<std::string> parts;
    for (;;) {
        size_t cut = std::string::npos, length = 0;
        for (const std::string& separator : separators) {
            const size_t at = text.find(separator);
            if (at < cut) cut = at, length = separator.size();
        }
        parts.push_back(text.substr(0, cut));
        if (cut == std::string::npos) return parts;
        text.erase(0, cut + length);
    }
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A key's name: the README's word for it, or a single letter.
SDLKey KeyNamed(const std::string& name) {
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return static_cast<SDLKey>(name[0]);
    const auto found = KEY_NAMES.find(name);
    EXPECT_NE(found, KEY_NAMES.end()) << "a key the test has no name for: \"" << name << "\"";
    return found == KEY_NAMES.end() ? SDLK_UNKNOWN : found->second;
}

// A control's name; "up-right" after "stick up-left" is "stick up-right".
int ControlNamed(std::string name, const std::string& before) {
    if (CONTROL_NAMES.count(name) == 0 && before.find(' ') != std::string::npos) {
        name = before.substr(0, before.find(' ') + 1) + name;
    }
    const auto found = CONTROL_NAMES.find(name);
    EXPECT_NE(found, CONTROL_NAMES.end()) << "a control the test has no name for: \"" << name << "\"";
    return found == CONTROL_NAMES.end() ? -1 : found->second;
}

std::vector<KeyControl> ReadmeKeys() {
    std::ifstream readme(std::string(QUORVEL_SOURCE_DIR) + "/README.md");
    std::vector<KeyControl> keys;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("## ", 0) == 0) inside = line == "## Keys";
        if (!inside || line.rfind("| ", 0) != 0 || line.rfind("| key ", 0) == 0) continue;
        const std::vector<std::string> cells = Split(line.substr(2), {" | "});
        const std::vector<std::string> names = Split(cells.at(0), {", ", " or "});
        const std::vector<std::string> controls = Split(Trimmed(cells.at(1)), {", "});
        EXPECT_TRUE(controls.size() == 1 || controls.size() == names.size()) << line;
        for (size_t n = 0; n < names.size(); ++n) {
            const size_t c = controls.size() == 1 ? 0 : std::min(n, controls.size() - 1);
            keys.push_back({KeyNamed(Trimmed(names[n])), ControlNamed(controls[c], c > 0 ? controls[c - 1] : "")});
        }
    }
    EXPECT_GT(keys.size(), 20u) << "no key table found in README.md";
    return keys;
}

const std::vector<KeyControl> README_KEYS = ReadmeKeys();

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
    for (const KeyControl& control : README_KEYS) {
        if (control.button < 0) continue;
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

// The keyboard-only keys (Escape, Clear and s) stay keys for the menus and the
// splash wait, and so does every key the table does not give a control: play
// and the win screen ignore them.
TEST_F(KeyboardTest, EveryOtherKeyStaysAKey) {
    std::set<int> standIns;
    std::vector<SDLKey> keyboardOnly = {SDLK_z, SDLK_F1};
    for (const KeyControl& control : README_KEYS) {
        if (control.button >= 0) standIns.insert(control.key);
        else keyboardOnly.push_back(control.key);
    }
    for (SDLKey menuKey : {SDLK_ESCAPE, SDLK_CLEAR, SDLK_s}) {
        EXPECT_NE(std::find(keyboardOnly.begin(), keyboardOnly.end(), menuKey), keyboardOnly.end())
            << "the README lists key " << menuKey << " as keyboard only";
    }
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
    for (SDLKey key : keyboardOnly) {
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
