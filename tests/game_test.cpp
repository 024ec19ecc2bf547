// The whole game once, from start-up to quit, pass by pass.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/controls.h"
#include "base/screen.h"
#include "base/settings.h"
#include "base/text.h"
#include "platform/scripted/scripted.h"
#include "support/fixture.h"
#include "support/menu_frames.h"

namespace {

constexpr Uint32 BLACK = 0x000000;
constexpr Uint32 WHITE = 0xFFFFFF;

// A 3x3 room inside a ring of walls. The start, cell (2, 3), faces east
// toward the goal, cell (4, 3): 25 forward steps of 4 take x from 96 to 196,
// the first x inside the goal box 192 < x < 256.
constexpr const char* ROOM_LEVEL = "5\n5\n0\n2\n3\n4\n3\nXXXXX\nX000X\nX000X\nX000X\nXXXXX\n";
constexpr int STEPS_TO_GOAL = 25;

class GameTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        WriteFile("Quorvel/lvl0.qlv", ROOM_LEVEL);
    }

    void TearDown() override {
        for (SDL_Surface*& frame : frames_) SDL_FreeSurface(frame);
        GameRunTest::TearDown();
    }

    std::vector<SDL_Surface*> frames_;       // every presented frame
    std::vector<int32_t> wall1RedAtPresent_;  // WallColours[0] as each frame was shown
};

}  // namespace

TEST_F(GameTest, SplashMenuAWonMazeSavedSettingsAndQuit) {
    std::vector<Drain> drains = {
        {},                                   // 0: the splash waits
        {Press(BUTTON_B), Release(BUTTON_B)},  // 1: and goes on
        {Press(BUTTON_B), Release(BUTTON_B)},  // 2: Play; play takes the release
        {Press(BUTTON_A), Release(BUTTON_A)},  // 3: stats on
        {Press(BUTTON_UP)},                    // 4: walk east until the goal
    };
    drains = drains + EmptyDrains(STEPS_TO_GOAL - 1);
    const int winPresent = static_cast<int>(drains.size());  // drawn after its first drain
    drains = drains + std::vector<Drain>{
        {Release(BUTTON_UP)},                 // the win screen ignores releases
        {Press(BUTTON_START)},                // Start leaves it
        {Release(BUTTON_START)},              // and its release ends the next maze
        {Press(BUTTON_DOWN), Release(BUTTON_DOWN)},
        {Press(BUTTON_B), Release(BUTTON_B)},  // Settings
        {Press(BUTTON_RIGHT)},                // wall 1 red held up for five passes
    };
    const int settingsPresent = static_cast<int>(drains.size()) - 1;
    drains = drains + EmptyDrains(4) + std::vector<Drain>{
        {Release(BUTTON_RIGHT), Press(BUTTON_B), Release(BUTTON_B)},  // saved
        {Press(BUTTON_UP)},                                         // Quit
        {Press(BUTTON_B)},
    };
    ScriptStart(drains);
    ScriptOnPresent([&](SDL_Surface* surface, int) {
        frames_.push_back(CopyFrame(surface));
        wall1RedAtPresent_.push_back(WallColours[0]);
    });

    StartCapture();
    StartErrorCapture();
    const int status = RunGame();
    std::string errors = StopErrorCapture();
    const std::string printed = StopCapture();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed, "If you can read this then your Serial Cable is working!\n");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(ScriptDrainsUsed(), drains.size());
    EXPECT_EQ(ScriptEventsLeft(), 0u);
    EXPECT_EQ(ScriptIdles(), 1);
    EXPECT_EQ(ReadFile(SETTINGS_PATH), "113\n0\n2\n185\n0\n3\n");
    EXPECT_EQ(backdrop, nullptr) << "the exit releases the backdrop";
    EXPECT_EQ(currentFont, nullptr) << "the exit closes the font";

    // One frame per pass. The splash's wait took two drains for its one
    // frame, and play's first pass finished the drain that started it.
    ASSERT_EQ(frames_.size(), drains.size());
    SDL_Surface* reference = LoadBackdropReference();
    ASSERT_NE(reference, nullptr);
    std::vector<std::string> shown;
    for (SDL_Surface* frame : frames_) shown.push_back(ShownScreen(frame, reference));
    SDL_FreeSurface(reference);
    const int last = static_cast<int>(frames_.size()) - 1;
    EXPECT_EQ(shown[1], "M1");
    for (int n = 2; n < winPresent; ++n) EXPECT_EQ(shown[n], "P") << "play, frame " << n;
    EXPECT_EQ(shown[winPresent + 2], "P") << "the second maze";
    EXPECT_EQ(shown[winPresent + 3], "M1") << "back on the menu with Play selected";
    EXPECT_EQ(shown[winPresent + 4], "M2");
    for (int n = settingsPresent; n <= settingsPresent + 5; ++n) EXPECT_EQ(shown[n], "S1") << "frame " << n;
    EXPECT_EQ(shown[last - 1], "M1") << "saving leaves Settings for the menu";
    EXPECT_EQ(shown[last], "M5");
    // Wall 1 red rose by one each pass while RIGHT was held.
    for (int k = 0; k <= 5; ++k) EXPECT_EQ(wall1RedAtPresent_[settingsPresent + k], 108 + k);

    // The splash: the picture above the prompt, the white prompt below.
    SDL_Surface* splash = SDL_LoadBMP("Quorvel/splash.bmp");
    ASSERT_NE(splash, nullptr);
    SDL_Surface* splash32 = CopyFrame(splash);
    SDL_FreeSurface(splash);
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) differing += PixelRgb(frames_[0], x, y) != PixelRgb(splash32, x, y);
    }
    SDL_FreeSurface(splash32);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(245 * 30 - CountNot(frames_[0], 75, 200, 245, 30, WHITE), 100);

    // Play: the HUD panel along the bottom, the compass at its left end, the
    // stats beside it once A was pressed.
    SDL_Surface* first = frames_[2];
    EXPECT_GT(CountNot(first, 0, 210, 30, 30, BLACK), 0) << "compass";
    EXPECT_TRUE(RectIs(first, 30, 210, 290, 30, BLACK)) << "stats off at the start";
    EXPECT_GT(CountNot(first, 0, 0, 320, 210, BLACK), 10000) << "the view";
    SDL_Surface* withStats = frames_[4];
    EXPECT_GT(CountNot(withStats, 0, 210, 30, 30, BLACK), 0);
    EXPECT_GT(CountNot(withStats, 30, 210, 90, 30, BLACK), 100) << "stats";
    EXPECT_TRUE(RectIs(withStats, 120, 210, 200, 30, BLACK));

    // The win screen, twice (the pass of the Start press is shown too):
    // coloured text about (130, 70) on black.
    for (int n = winPresent; n <= winPresent + 1; ++n) {
        SCOPED_TRACE(n);
        SDL_Surface* win = frames_[n];
        EXPECT_GT(CountNot(win, 130, 70, 190, 50, BLACK), 200);
        EXPECT_EQ(CountNot(win, 130, 70, 190, 50, WHITE), 190 * 50) << "a highlight colour, never white";
        EXPECT_TRUE(RectIs(win, 0, 0, 320, 70, BLACK));
        EXPECT_TRUE(RectIs(win, 0, 120, 320, 120, BLACK));
        EXPECT_TRUE(RectIs(win, 0, 70, 130, 50, BLACK));
    }
}
