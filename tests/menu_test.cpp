/*
 * Drives the whole menu loop with scripted input and judges it by the frames it presents, the
 * colours it leaves in WallColours and the settings file it writes. A script is a list of drains,
 * each the events the loop finds in one emptying of the queue. The loop draws before it drains, so
 * the effect of a drain shows in the next frame. Many tests compare frames as short codes: M, S,
 * I, C and P for the main menu, Settings, Info, Credits and play, with the selected item's number
 * after M and S. WallColours outlives a run, so tests set it where a known start matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/controls.h"
#include "base/pictures.h"
#include "base/screen.h"
#include "base/settings.h"
#include "base/text.h"
#include "maze/level.h"
#include "menu/menu.h"
#include "menu/menu_tables.h"
#include "platform/scripted/scripted.h"
#include "support/fixture.h"
#include "support/menu_frames.h"

namespace {

// Colours unlike any in the backdrop, so the swatches and the walls of play
// stand out from it.
constexpr std::array<int32_t, 6> TEST_COLOURS = {10, 200, 30, 40, 50, 220};

// A 3x3 room inside a ring of walls; the start faces the goal two cells east.
constexpr const char* ROOM_LEVEL = "5\n5\n0\n2\n3\n4\n3\nXXXXX\nX000X\nX000X\nX000X\nXXXXX\n";

// The menu loop on its own, as start-up leaves it: 20-point font, the menu
// backdrop loaded.
class MenuTest : public VideoTest {
protected:
    // The picture is copied in before LoadPicture looks for it. A failed ASSERT here makes
    // GoogleTest skip the test body but still run TearDown.
    void SetUp() override {
        VideoTest::SetUp();
        SetFontSize(MENU_FONT_SIZE);
        CopyFromGame("Quorvel/screenshot.bmp");
        backdrop = LoadPicture("Quorvel/screenshot.bmp");
        ASSERT_NE(backdrop, nullptr);
        reference_ = LoadBackdropReference();
        ASSERT_NE(reference_, nullptr);
        WallColours = TEST_COLOURS;
    }

    // Also runs after a SetUp that stopped early; SDL_FreeSurface accepts a null pointer. Clearing
    // backdrop keeps the freed picture from being used or freed again.
    void TearDown() override {
        SDL_FreeSurface(reference_);
        SDL_FreeSurface(backdrop);
        backdrop = nullptr;
        VideoTest::TearDown();
    }

    // Runs the menu loop on drains and returns the screen of every presented
    // frame, then "end" when the loop returned or "out" when it was still
    // polling after the last drain.
    std::string Run(std::vector<Drain> drains) {
        // Each frame adds its code and a space, so two frames and a quit read "M1 M2 end".
        std::string shown;
        ScriptStart(std::move(drains));
        ScriptOnPresent([&](SDL_Surface* surface, int) { shown += ShownScreen(surface, reference_) + " "; });
        // The loop has no limit on its passes, so a script without a quit can end it only by this
        // exception, thrown when the loop polls past the last drain.
        try {
            RunMenuLoop();
            shown += "end";
        } catch (const ScriptRanOut&) {
            shown += "out";
        }
        return shown;
    }

    // The test's own picture of the backdrop, against which frames are recognised; owned here and
    // freed in TearDown.
    SDL_Surface* reference_ = nullptr;
};

// Drains that take the main menu to item n of the Settings screen.
std::vector<Drain> ToSettingsItem(int n) {
    // Stays empty for item 1. The result is two drains whatever n is, so a run through it starts
    // with the frames M1, S1 and then Sn, which is S1 once more for item 1.
    Drain down;
    for (int k = 1; k < n; ++k) down.push_back(Press(BUTTON_DOWN));
    // Events of one drain act in order: DOWN selects the second item, Settings, and B opens it,
    // all before the next frame.
    return {{Press(BUTTON_DOWN), Press(BUTTON_B)}, down};
}

// One script for Run and the exact string it must return.
struct ScreenCase {
    const char* name;
    std::vector<Drain> drains;
    const char* shown;
};

}  // namespace

TEST_F(MenuTest, DrawsTheMainMenuWithTitleAndPlaySelectedOverTheBackdrop) {
    SDL_Surface* frame = nullptr;
    // Y quits from the main menu, so one frame is presented and one copy made.
    ScriptStart({{Press(BUTTON_Y)}});
    ScriptOnPresent([&](SDL_Surface* surface, int) { frame = CopyFrame(surface); });
    RunMenuLoop();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(FrameShows(frame, reference_, MainMenuSpots(1)));
    SDL_FreeSurface(frame);
}

TEST_F(MenuTest, DrawsSettingsLabelsValuesAndSwatchesFromTheLowEightBits) {
    // Values outside 0 to 255 on purpose: the low eight bits of 300 are 44, of -1 are 255 and of
    // 256 + 50 are 50.
    WallColours = {300, 17, -1, 40, 256 + 50, 220};
    SDL_Surface* frame = nullptr;
    ScriptStart(ToSettingsItem(3) + std::vector<Drain>{{Press(BUTTON_Y)}, {Press(BUTTON_Y)}});
    ScriptOnPresent([&](SDL_Surface* surface, int present) {
        // Presents count from 0: the main menu, Settings on item 1, Settings on item 3, then the
        // main menu again after the first Y. The second Y ends the loop.
        if (present == 2) frame = CopyFrame(surface);
    });
    RunMenuLoop();
    ASSERT_NE(frame, nullptr);
    // The reference: the backdrop with a 15x15 square in each wall colour.
    SDL_Surface* under = CopyFrame(reference_);
    // The first swatch takes components 0 to 2 and the second 3 to 5. SettingsSpots further down
    // is given the full values, not the low bits.
    SDL_Rect wall1{305, 50, 15, 15};
    SDL_Rect wall2{305, 100, 15, 15};
    SDL_FillRect(under, &wall1, SDL_MapRGB(under->format, 44, 17, 255));
    SDL_FillRect(under, &wall2, SDL_MapRGB(under->format, 40, 50, 220));
    EXPECT_TRUE(FrameShows(frame, under, SettingsSpots(3, WallColours)));
    SDL_FreeSurface(under);
    SDL_FreeSurface(frame);
}

TEST_F(MenuTest, InfoAndCreditsShowTheirElevenLinesOnBlack) {
    struct Case {
        int item;
        const std::array<const char*, LINE_COUNT>* lines;
    };
    for (const Case& screenCase : {Case{3, &INFO_LINES}, Case{4, &CREDITS_LINES}}) {
        SCOPED_TRACE(screenCase.item);
        Drain down;
        // The selection starts on item 1, so item 3 takes two presses and item 4 three.
        for (int k = 1; k < screenCase.item; ++k) down.push_back(Press(BUTTON_DOWN));
        SDL_Surface* frame = nullptr;
        ScriptStart({down, {Press(BUTTON_B)}, {KeyDown(SDLK_ESCAPE)}});
        ScriptOnPresent([&](SDL_Surface* surface, int present) {
            // Frame 0 is the main menu as it opens, frame 1 has the item selected, and frame 2 is
            // the opened screen.
            if (present == 2) frame = CopyFrame(surface);
        });
        RunMenuLoop();
        ASSERT_NE(frame, nullptr);
        // SDL clears the pixels of a new surface, and zero is black in this format, so it needs no
        // fill.
        SDL_Surface* black = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        std::vector<TextSpot> spots;
        for (int n = 0; n < LINE_COUNT; ++n) spots.push_back({(*screenCase.lines)[n], 0, LINE_SPACING * n, false});
        EXPECT_TRUE(FrameShows(frame, black, spots));
        SDL_FreeSurface(black);
        SDL_FreeSurface(frame);
    }
}

TEST_F(MenuTest, MovesBetweenScreensAndWrapsTheSelection) {
    const std::vector<Drain> settings = ToSettingsItem(1);
    // A drain that ends the loop adds no frame, so a script with its quit in the last drain shows
    // as many frames as it has drains. Several presses in one drain show only their sum: two DOWNs
    // go from M1 straight to M3. Scripts that begin with settings show S1 twice, because its
    // second drain is empty. The last case has no quit, so its three drains give four frames
    // before "out".
    const ScreenCase cases[] = {
        {"Up from Play selects Quit, Down from Quit selects Play",
         {{Press(BUTTON_UP)}, {Press(BUTTON_DOWN)}, {Press(BUTTON_Y)}},
         "M1 M5 M1 end"},
        {"the cursor keys move as the stick does",
         {{KeyDown(SDLK_DOWN)}, {KeyDown(SDLK_DOWN)}, {KeyDown(SDLK_UP)}, {Press(BUTTON_Y)}},
         "M1 M2 M3 M2 end"},
        {"diagonals, releases, other keys, SDL_QUIT and unknown buttons do nothing",
         {{Press(BUTTON_UP_LEFT), Press(BUTTON_DOWN_LEFT), Press(BUTTON_DOWN_RIGHT), Press(BUTTON_UP_RIGHT),
           Release(BUTTON_UP), Release(BUTTON_B), Release(BUTTON_Y), KeyUp(SDLK_s), KeyUp(SDLK_ESCAPE),
           KeyDown(SDLK_a), QuitEvent(), Press(19), Press(200)},
          {Press(BUTTON_Y)}},
         "M1 M1 end"},
        {"Settings: Up from item 1 selects 6, Down from 6 selects 1; Y goes back to Play",
         settings + std::vector<Drain>{{Press(BUTTON_UP)}, {Press(BUTTON_DOWN)}, {Press(BUTTON_Y)}, {Press(BUTTON_Y)}},
         "M1 S1 S1 S6 S1 M1 end"},
        {"B on Info keeps Info, the stick shows nothing, Y goes back to Play",
         {{Press(BUTTON_DOWN), Press(BUTTON_DOWN)}, {Press(BUTTON_B)},
          {Press(BUTTON_B), Press(BUTTON_DOWN), Press(BUTTON_UP), Press(BUTTON_UP)}, {KeyDown(SDLK_s)},
          {Press(BUTTON_Y)}, {Press(BUTTON_Y)}},
         "M1 M3 I I I M1 end"},
        {"B and s on Credits keep Credits, Y goes back to Play",
         {{Press(BUTTON_UP), Press(BUTTON_UP)}, {KeyDown(SDLK_s)}, {Press(BUTTON_B)}, {Press(BUTTON_Y)},
          {Press(BUTTON_Y)}},
         "M1 M4 C C M1 end"},
        {"Y on the main menu quits whatever item is selected",
         {{Press(BUTTON_DOWN), Press(BUTTON_DOWN)}, {Press(BUTTON_Y)}},
         "M1 M3 end"},
        {"B on Quit quits", {{Press(BUTTON_UP)}, {Press(BUTTON_B)}}, "M1 M5 end"},
        {"s on Quit quits", {{Press(BUTTON_UP)}, {KeyDown(SDLK_s)}}, "M1 M5 end"},
        {"Escape on the main menu", {{KeyDown(SDLK_ESCAPE)}}, "M1 end"},
        {"Clear on the main menu", {{KeyDown(SDLK_CLEAR)}}, "M1 end"},
        {"Clear on Settings", settings + std::vector<Drain>{{KeyDown(SDLK_CLEAR)}}, "M1 S1 S1 end"},
        {"Escape on Info", {{Press(BUTTON_DOWN), Press(BUTTON_DOWN), Press(BUTTON_B)}, {KeyDown(SDLK_ESCAPE)}},
         "M1 I end"},
        {"Clear on Credits", {{Press(BUTTON_UP), Press(BUTTON_UP), Press(BUTTON_B)}, {KeyDown(SDLK_CLEAR)}},
         "M1 C end"},
        {"without a quit the loop keeps drawing", {{}, {}, {Press(BUTTON_DOWN)}}, "M1 M1 M1 M2 out"},
    };
    for (const ScreenCase& screenCase : cases) {
        SCOPED_TRACE(screenCase.name);
        EXPECT_EQ(Run(screenCase.drains), screenCase.shown);
    }
}

TEST_F(MenuTest, AnExitKeyStillLetsTheRestOfItsPassAct) {
    // A B after the exit key saves; a RIGHT after it takes its step.
    EXPECT_EQ(Run(ToSettingsItem(2) + std::vector<Drain>{{KeyDown(SDLK_ESCAPE), Press(BUTTON_RIGHT)}}),
              "M1 S1 S2 end");
    // The pass runs to its end although Escape came first: 200 steps to 201.
    EXPECT_EQ(WallColours[1], TEST_COLOURS[1] + 1);
    // Leaving by an exit key writes nothing. This has to stand before the second run, which does
    // save.
    EXPECT_FALSE(FileExists(SETTINGS_PATH));

    // WallColours is not reset in between, so the file holds the 201 of the first run. The 10
    // stays as it was: RIGHT, still held when the first run ended, is not carried over into a new
    // loop.
    EXPECT_EQ(Run(ToSettingsItem(1) + std::vector<Drain>{{KeyDown(SDLK_CLEAR), Press(BUTTON_B)}}), "M1 S1 S1 end");
    EXPECT_EQ(ReadFile(SETTINGS_PATH), "10\n201\n30\n40\n50\n220\n");
}

TEST_F(MenuTest, HeldLeftAndRightStepTheSelectedComponentOncePerPassAndWrap) {
    struct StepCase {
        const char* name;
        // Counted from 1 as on the screen, so item 4 is WallColours[3].
        int item;
        int32_t before;
        std::vector<Drain> held;  // drains after the item is selected
        int32_t after;
    };
    // The step is taken once per pass, from what is held after the drain. The pass with the press
    // therefore steps, and the one with the release does not.
    const std::vector<Drain> right1 = {{Press(BUTTON_RIGHT)}, {Release(BUTTON_RIGHT)}};
    const std::vector<Drain> left1 = {{Press(BUTTON_LEFT)}, {Release(BUTTON_LEFT)}};
    // RIGHT gives 0 from 255 upwards and otherwise adds 1; LEFT gives 255 from 0 downwards and
    // otherwise takes 1 away. The limits are compared before the sum, so the largest and smallest
    // integers do not overflow. With both held, RIGHT goes first: 0 becomes 1 and then 0 again,
    // while 255 becomes 0 and then 255, so each pass ends where it began.
    const StepCase cases[] = {
        {"RIGHT at 255 wraps to 0", 4, 255, right1, 0},
        {"LEFT at 0 wraps to 255", 4, 0, left1, 255},
        {"RIGHT at 300 gives 0", 4, 300, right1, 0},
        {"LEFT at 300 gives 299", 4, 300, left1, 299},
        {"RIGHT at -5 gives -4", 1, -5, right1, -4},
        {"LEFT at -5 gives 255", 6, -5, left1, 255},
        {"RIGHT at the largest integer gives 0", 2, INT32_MAX, right1, 0},
        {"LEFT at the smallest integer gives 255", 3, INT32_MIN, left1, 255},
        {"RIGHT held for three passes", 5, 100, {{Press(BUTTON_RIGHT)}, {}, {}, {Release(BUTTON_RIGHT)}}, 103},
        {"LEFT held for two passes", 5, 100, {{Press(BUTTON_LEFT)}, {}, {Release(BUTTON_LEFT)}}, 98},
        {"press and release in one drain do nothing", 1, 100, {{Press(BUTTON_RIGHT), Release(BUTTON_RIGHT)}}, 100},
        {"LEFT and RIGHT together at 0", 4, 0, {{Press(BUTTON_LEFT), Press(BUTTON_RIGHT)}, {}, {}}, 0},
        {"LEFT and RIGHT together at 255", 4, 255, {{Press(BUTTON_LEFT), Press(BUTTON_RIGHT)}, {}, {}}, 255},
        {"LEFT and RIGHT together at 128", 2, 128, {{Press(BUTTON_LEFT), Press(BUTTON_RIGHT)}}, 128},
        // RIGHT steps first: 300 wraps to 0, then LEFT wraps that to 255.
        {"LEFT and RIGHT together at 300", 2, 300, {{Press(BUTTON_LEFT), Press(BUTTON_RIGHT)}}, 255},
        {"a release of the other direction leaves the held one acting", 4, 10,
         {{Press(BUTTON_RIGHT), Release(BUTTON_LEFT)}, {}}, 12},
    };
    for (const StepCase& stepCase : cases) {
        SCOPED_TRACE(stepCase.name);
        // The case before has changed a component, so all six are set anew.
        WallColours = TEST_COLOURS;
        WallColours[stepCase.item - 1] = stepCase.before;
        // Some cases end with a direction still held. Releasing both in the drain that leaves
        // Settings keeps that pass from adding a step; releasing one that is not held changes
        // nothing. The second Y quits from the main menu.
        const std::vector<Drain> back = {{Release(BUTTON_LEFT), Release(BUTTON_RIGHT), Press(BUTTON_Y)},
                                         {Press(BUTTON_Y)}};
        const std::string shown = Run(ToSettingsItem(stepCase.item) + stepCase.held + back);
        // The number of Settings frames differs from case to case, so just the last six characters
        // are compared.
        EXPECT_EQ(shown.substr(shown.size() - 6), "M1 end");
        std::array<int32_t, 6> expected = TEST_COLOURS;
        // The whole array is compared, so a step that reached a neighbouring component would fail
        // too.
        expected[stepCase.item - 1] = stepCase.after;
        EXPECT_EQ(WallColours, expected);
    }
}

TEST_F(MenuTest, AValueOf300FromTheFileStepsToZeroOr299) {
    struct Case {
        int button;
        const char* file;
    };
    for (const Case& fileCase : {Case{BUTTON_RIGHT, "0\n"}, Case{BUTTON_LEFT, "299\n"}}) {
        // 300 is loaded as it stands, neither clamped nor cut to eight bits, and the step starts
        // from there.
        WriteFile(SETTINGS_PATH, "1\n2\n3\n300\n5\n6\n");
        LoadSettings();
        ASSERT_EQ(WallColours[3], 300);
        // The first drain steps once. The second releases the direction before B saves and leaves,
        // so no further step gets in, and the last Y quits.
        Run(ToSettingsItem(4) + std::vector<Drain>{{Press(fileCase.button)}, {Release(fileCase.button), Press(BUTTON_B)},
                                                   {Press(BUTTON_Y)}});
        EXPECT_EQ(ReadFile(SETTINGS_PATH), std::string("1\n2\n3\n") + fileCase.file + "5\n6\n");
    }
}

TEST_F(MenuTest, BAndSSaveTheSettingsYAndExitKeysKeepThemInMemoryOnly) {
    struct SaveCase {
        const char* name;
        // The event that leaves Settings, sent in the same drain as the release of RIGHT.
        SDL_Event leave;
        bool saved;
        const char* shown;
    };
    const SaveCase cases[] = {
        {"B", Press(BUTTON_B), true, "M1 S1 S2 S2 M1 end"},
        {"s", KeyDown(SDLK_s), true, "M1 S1 S2 S2 M1 end"},
        {"Y", Press(BUTTON_Y), false, "M1 S1 S2 S2 M1 end"},
        {"Escape", KeyDown(SDLK_ESCAPE), false, "M1 S1 S2 S2 end"},
    };
    for (const SaveCase& saveCase : cases) {
        SCOPED_TRACE(saveCase.name);
        // Written on one line, while saving puts each value on its own, so a file left alone can
        // be told from a rewritten one by its layout as well as its values.
        WriteFile(SETTINGS_PATH, "1 2 3 4 5 6");
        WallColours = {1, 2, 3, 4, 5, 6};
        // S2 shows twice, before and after the step. With Escape the loop ends in the fourth
        // drain, so the closing Y is not used and no M1 follows.
        const std::string shown =
            Run(ToSettingsItem(2) + std::vector<Drain>{{Press(BUTTON_RIGHT)}, {Release(BUTTON_RIGHT), saveCase.leave},
                                                       {Press(BUTTON_Y)}});
        // The loop ended after the Y on the main menu, or at the exit key.
        EXPECT_EQ(shown, saveCase.shown);
        // The step from 2 to 3 stays in memory whichever way Settings is left; only the file
        // differs.
        EXPECT_EQ(WallColours, (std::array<int32_t, 6>{1, 3, 3, 4, 5, 6}));
        EXPECT_EQ(ReadFile(SETTINGS_PATH), saveCase.saved ? "1\n3\n3\n4\n5\n6\n" : "1 2 3 4 5 6");
    }
}

TEST_F(MenuTest, AfterPlayTheMainMenuTakesTheEventsLeftInTheQueue) {
    WriteFile("Quorvel/lvl0.qlv", ROOM_LEVEL);
    // Menu and play empty the same queue, and the menu counts a direction as held until it sees
    // the release itself. In the first case START ends play, then DOWN and B, still queued, open
    // Settings with RIGHT held: that pass steps 10 to 11, and the next drain releases RIGHT before
    // another step. In the second, play swallows the release, so the menu still steps once. In the
    // third, the menu gets the release before Settings opens, and 10 stays.
    struct AfterPlayCase {
        const char* name;
        std::vector<Drain> drains;  // from the pass in which RIGHT is held on the main menu
        const char* shown;
        // WallColours[0] after the run; 11 where RIGHT was still held when Settings opened,
        // otherwise 10.
        int32_t wall1Red;
    };
    // The drain in which B starts play: play's first pass takes the rest.
    const AfterPlayCase cases[] = {
        {"RIGHT held into play and out of it keeps stepping on Settings",
         {{Press(BUTTON_B), Press(BUTTON_START), Release(BUTTON_START), Press(BUTTON_DOWN), Press(BUTTON_B)},
          {Release(BUTTON_RIGHT), Press(BUTTON_Y)}, {Press(BUTTON_Y)}},
         "M1 M1 P S1 M1 end", TEST_COLOURS[0] + 1},
        {"a RIGHT release that play took leaves RIGHT held",
         {{Press(BUTTON_B)}, {Release(BUTTON_RIGHT), Press(BUTTON_START)}, {Press(BUTTON_DOWN), Press(BUTTON_B)},
          {Press(BUTTON_Y)}, {Press(BUTTON_Y)}},
         "M1 M1 P P M1 S1 M1 end", TEST_COLOURS[0] + 1},
        {"a RIGHT release left in the queue after play clears it",
         {{Press(BUTTON_B), Press(BUTTON_START), Release(BUTTON_RIGHT), Press(BUTTON_DOWN), Press(BUTTON_B)},
          {Press(BUTTON_Y)}, {Press(BUTTON_Y)}},
         "M1 M1 P S1 M1 end", TEST_COLOURS[0]},
        {"after play the main menu is shown with Play selected",
         {{Press(BUTTON_B), Press(BUTTON_START), Release(BUTTON_RIGHT)}, {Press(BUTTON_Y)}},
         "M1 M1 P M1 end", TEST_COLOURS[0]},
    };
    for (const AfterPlayCase& playCase : cases) {
        SCOPED_TRACE(playCase.name);
        WallColours = TEST_COLOURS;
        StartCapture();
        // RIGHT goes down on the main menu, where no component is selected, so this drain changes
        // no colour.
        const std::string shown = Run(std::vector<Drain>{{Press(BUTTON_RIGHT)}} + playCase.drains);
        // The maze is loaded and played without a word of output.
        EXPECT_EQ(StopCapture(), "");
        EXPECT_EQ(shown, playCase.shown);
        EXPECT_EQ(WallColours[0], playCase.wall1Red);
    }
}

TEST_F(MenuTest, AfterPlayTheMenuIsDrawnAsBeforeInTwentyPoints) {
    WriteFile("Quorvel/lvl0.qlv", ROOM_LEVEL);
    std::vector<SDL_Surface*> frames;
    // B starts play, START ends it in its second pass, and Y then quits from the main menu.
    ScriptStart({{Press(BUTTON_B)}, {Press(BUTTON_START)}, {Release(BUTTON_START), Press(BUTTON_Y)}});
    // Copies, so the frames can be compared after the loop has ended; the test frees them at the
    // end.
    ScriptOnPresent([&](SDL_Surface* surface, int) { frames.push_back(CopyFrame(surface)); });
    RunMenuLoop();
    // An ASSERT, because the lines below index up to frames[3].
    ASSERT_EQ(frames.size(), 4u);  // the menu, two frames of play, the menu
    EXPECT_EQ(ShownScreen(frames[1], reference_), "P");
    // The same check as for the first menu frame, so a font size left behind by play would show
    // here.
    EXPECT_TRUE(FrameShows(frames[3], reference_, MainMenuSpots(1)));
    for (SDL_Surface* frame : frames) SDL_FreeSurface(frame);
}
