// The play loop, pass by pass through the scripted platform: movement and its
// rounding, held flags, the goal box, the three ways a maze ends, the
// collision test and the state that outlives a maze.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/controls.h"
#include "base/text.h"
#include "maze/level.h"
#include "maze/play.h"
#include "platform/scripted/scripted.h"
#include "support/fixture.h"
#include "view/frame.h"

namespace {

constexpr const char* LEVEL = "Quorvel/play.qlv";

// An open 12 x 9 hall walled all round: start (2, 2) is (96, 96), the goal
// is cell (4, 4), that is the box 192 < x < 256, 192 < y < 256.
std::string HallLevel(int angle) {
    std::string text = "12\n9\n" + std::to_string(angle) + "\n2\n2\n4\n4\n";
    text += "XXXXXXXXXXXX\n";
    for (int row = 0; row < 7; ++row) text += "X0000000000X\n";
    text += "XXXXXXXXXXXX\n";
    return text;
}

struct Seen {
    int32_t x;
    int32_t y;
    int32_t angle;
};

int FontHeight(int points) {
    TTF_Font* font = TTF_OpenFont("Quorvel/arial.ttf", points);
    int height = TTF_FontHeight(font);
    TTF_CloseFont(font);
    return height;
}

class PlayLoopTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        // What the run starts with.
        savedPosition = {0, 0};
        showStats = 0;
        showCompass = 1;
    }

    // Plays LEVEL through drains; seen_ holds Player at each present, that
    // is after the moves of every pass before it.
    PlayOutcome Play(std::vector<Drain> drains, const char* level = LEVEL) {
        ScriptStart(std::move(drains));
        seen_.clear();
        ScriptOnPresent([this](SDL_Surface*, int) { seen_.push_back({Player.x, Player.y, Player.angle}); });
        try {
            return PlayLevel(level);
        } catch (const ScriptRanOut&) {
            ADD_FAILURE() << "the maze did not end when the script did";
            return PlayOutcome::QuitToMenu;
        }
    }

    // Player after the moves of the last pass before a Start press.
    Seen PlayThenQuit(std::vector<Drain> drains) {
        drains.push_back({Press(BUTTON_START)});
        EXPECT_EQ(Play(std::move(drains)), PlayOutcome::QuitToMenu);
        return seen_.back();
    }

    std::vector<Seen> seen_;
};

TEST_F(PlayLoopTest, ForwardStepRoundsEachAxisDown) {
    struct Case {
        int angle;
        int32_t x, y;
    };
    // Step 4 from (96, 96): 4 cos 45 = 2.83 becomes 2, -2.83 becomes -3.
    const Case cases[] = {{0, 100, 96}, {90, 96, 92}, {45, 98, 94}, {135, 93, 94}};
    for (const Case& c : cases) {
        WriteFile(LEVEL, HallLevel(c.angle));
        Seen after = PlayThenQuit({{Press(BUTTON_UP)}});
        EXPECT_EQ(after.x, c.x) << "angle " << c.angle;
        EXPECT_EQ(after.y, c.y) << "angle " << c.angle;
    }
}

TEST_F(PlayLoopTest, RunButtonsSetTheStepLength) {
    WriteFile(LEVEL, HallLevel(0));
    PlayThenQuit({
        {Press(BUTTON_X), Press(BUTTON_UP)},      // 9
        {},                                       // 9 again while held
        {Press(BUTTON_Y)},                        // 14 with both
        {Release(BUTTON_X), Release(BUTTON_Y)},   // back to 4
        {Press(BUTTON_Y), Release(BUTTON_Y)},     // press and release in one drain: 4
    });
    std::vector<int32_t> xs;
    for (const Seen& s : seen_) xs.push_back(s.x);
    EXPECT_EQ(xs, (std::vector<int32_t>{96, 105, 114, 128, 132, 136}));
}

TEST_F(PlayLoopTest, RunReleaseWithoutItsPressNeverSlowsTheStep) {
    // The X press was taken by another screen; its release must not push the
    // step to -1 (walking backward while forward is held).
    WriteFile(LEVEL, HallLevel(0));
    PlayThenQuit({{Release(BUTTON_X), Press(BUTTON_UP)}, {Press(BUTTON_X)}, {Release(BUTTON_X)}, {}});
    std::vector<int32_t> xs;
    for (const Seen& s : seen_) xs.push_back(s.x);
    EXPECT_EQ(xs, (std::vector<int32_t>{96, 100, 109, 113, 117}));
}

TEST_F(PlayLoopTest, HeldDirectionsActEveryPassUntilReleased) {
    WriteFile(LEVEL, HallLevel(0));
    // Up-left and up-right walk forward too; releasing any one of the three
    // stops the walk.
    PlayThenQuit({{Press(BUTTON_UP_LEFT)}, {}, {Press(BUTTON_UP_RIGHT)}, {Release(BUTTON_UP)}, {}});
    std::vector<int32_t> xs;
    for (const Seen& s : seen_) xs.push_back(s.x);
    EXPECT_EQ(xs, (std::vector<int32_t>{96, 100, 104, 108, 108, 108}));
}

TEST_F(PlayLoopTest, BackwardStepTurnsAndForwardStepInThatOrder) {
    struct Case {
        const char* what;
        std::vector<int> buttons;
        Seen after;
    };
    const Case cases[] = {
        // At one angle the two steps cancel.
        {"forward and backward", {BUTTON_UP, BUTTON_DOWN}, {96, 96, 0}},
        {"both turns", {BUTTON_LEFT, BUTTON_RIGHT}, {96, 96, 0}},
        {"left turn", {BUTTON_LEFT}, {96, 96, 2}},
        {"right turn", {BUTTON_RIGHT}, {96, 96, 358}},
        // Back 4 at angle 0 to 92, turn to 2, then forward along 2 degrees:
        // 4 * 16374 >> 14 = 3 and 4 * 571 >> 14 = 0, so x 95.
        {"back, left, forward", {BUTTON_DOWN_LEFT, BUTTON_LEFT, BUTTON_UP}, {95, 96, 2}},
        // Back along 0 to 92 first, then turn to 358 and forward: 92 + 3,
        // y 96 - (4 * -571 >> 14) = 96 + 1.
        {"back, right, forward", {BUTTON_DOWN_RIGHT, BUTTON_RIGHT, BUTTON_UP}, {95, 97, 358}},
    };
    WriteFile(LEVEL, HallLevel(0));
    for (const Case& c : cases) {
        Drain presses;
        for (int b : c.buttons) presses.push_back(Press(b));
        Seen after = PlayThenQuit({presses});
        EXPECT_EQ(after.x, c.after.x) << c.what;
        EXPECT_EQ(after.y, c.after.y) << c.what;
        EXPECT_EQ(after.angle, c.after.angle) << c.what;
    }
}

TEST_F(PlayLoopTest, GoalBoxBoundsAreStrict) {
    struct Case {
        int angle;
        int button;
        Position from;
        bool won;
    };
    // Goal cell (4, 4): 192 < x < 256 and 192 < y < 256. One step of 4.
    const Case cases[] = {
        {0, BUTTON_UP, {188, 224}, false},    // x 192
        {0, BUTTON_UP, {189, 224}, true},     // x 193
        {0, BUTTON_DOWN, {260, 224}, false},  // x 256
        {0, BUTTON_DOWN, {259, 224}, true},   // x 255
        {90, BUTTON_UP, {224, 260}, false},   // y 256
        {90, BUTTON_UP, {224, 259}, true},    // y 255
        {90, BUTTON_DOWN, {224, 188}, false}, // y 192
        {90, BUTTON_DOWN, {224, 189}, true},  // y 193
    };
    for (const Case& c : cases) {
        WriteFile(LEVEL, HallLevel(c.angle));
        savedPosition = c.from;
        // L puts the player at the test position; the step comes a pass later.
        PlayOutcome outcome = Play({{Press(BUTTON_L)}, {Press(c.button)}, {Press(BUTTON_START)}});
        EXPECT_EQ(outcome, c.won ? PlayOutcome::Won : PlayOutcome::QuitToMenu)
            << "from " << c.from.x << ", " << c.from.y << " angle " << c.angle;
        EXPECT_EQ(ScriptPresents(), c.won ? 2 : 3);
    }
}

TEST_F(PlayLoopTest, SelectEndsTheMazeAfterItsPassUnlessThePlayerWins) {
    WriteFile(LEVEL, HallLevel(0));
    // Select ends the maze after the pass's moves, before another frame.
    EXPECT_EQ(Play({{Press(BUTTON_UP), Press(BUTTON_SELECT)}}), PlayOutcome::NewMaze);
    EXPECT_EQ(Player.x, 100);
    EXPECT_EQ(ScriptPresents(), 1);

    // Select and reaching the goal in the same pass: the goal counts.
    savedPosition = {189, 224};
    EXPECT_EQ(Play({{Press(BUTTON_L)}, {Press(BUTTON_SELECT), Press(BUTTON_UP)}}), PlayOutcome::Won);
}

TEST_F(PlayLoopTest, StartEndsTheMazeAtOnceAndLeavesTheRestQueued) {
    WriteFile(LEVEL, HallLevel(0));
    const int playHeight = FontHeight(12);
    int heightAtFirstFrame = 0;
    ScriptStart({{Press(BUTTON_UP), Press(BUTTON_START), Press(BUTTON_A), Release(BUTTON_UP)}, {Press(BUTTON_B)}});
    ScriptOnPresent([&](SDL_Surface*, int) { heightAtFirstFrame = TTF_FontHeight(currentFont); });
    EXPECT_EQ(PlayLevel(LEVEL), PlayOutcome::QuitToMenu);
    EXPECT_EQ(ScriptEventsLeft(), 3u);  // A, the up release and B wait for the menu
    EXPECT_EQ(showStats, 0);
    EXPECT_EQ(Player.x, 96);            // the pass's moves did not run
    EXPECT_EQ(heightAtFirstFrame, playHeight);
    EXPECT_EQ(TTF_FontHeight(currentFont), FontHeight(20));

    // A Start release alone ends the maze too (its press ended the screen before).
    EXPECT_EQ(Play({{}, {Release(BUTTON_START), Press(BUTTON_UP)}}), PlayOutcome::QuitToMenu);
    EXPECT_EQ(ScriptEventsLeft(), 1u);
    EXPECT_EQ(Player.x, 96);
}

TEST_F(PlayLoopTest, OtherEventsAreTakenAndIgnored) {
    WriteFile(LEVEL, HallLevel(0));
    Seen after = PlayThenQuit({{KeyDown(SDLK_UP), KeyDown(SDLK_ESCAPE), QuitEvent(), Press(BUTTON_VOLUME_UP),
                                Press(BUTTON_VOLUME_DOWN), Press(19), Release(BUTTON_A)}, {}});
    EXPECT_EQ(after.x, 96);
    EXPECT_EQ(after.y, 96);
    EXPECT_EQ(showStats, 0);
    EXPECT_EQ(showCompass, 1);
}

TEST_F(PlayLoopTest, WalkingIntoAWallIsRefusedWholeEveryPass) {
    // Facing the wall of column 0 from (96, 96): 92, ... 64, then 60 lies in
    // the wall cell and each later pass reports it once.
    WriteFile(LEVEL, HallLevel(180));
    StartCapture();
    Seen after = PlayThenQuit(std::vector<Drain>{{Press(BUTTON_UP)}} + EmptyDrains(10));
    std::string out = StopCapture();
    EXPECT_EQ(after.x, 64);
    EXPECT_EQ(after.y, 96);
    EXPECT_EQ(out, "whops\nwhops\nwhops\n");
}

TEST_F(PlayLoopTest, SaveAndJumpBackSkipTheCollisionTest) {
    WriteFile(LEVEL, HallLevel(0));
    StartCapture();
    // L before any R: the corner of cell (0, 0), a wall, with no complaint.
    PlayThenQuit({{Press(BUTTON_L)}});
    EXPECT_EQ(StopCapture(), "");
    EXPECT_EQ(seen_.back().x, 0);
    EXPECT_EQ(seen_.back().y, 0);

    // R saves where the player stands; L comes back to it later.
    PlayThenQuit({{Press(BUTTON_UP)}, {Press(BUTTON_R), Release(BUTTON_UP)}, {Press(BUTTON_DOWN)}, {},
                  {Release(BUTTON_DOWN), Press(BUTTON_L)}});
    EXPECT_EQ(savedPosition.x, 100);  // R is taken before the up release
    EXPECT_EQ(seen_.back().x, 100);
}

TEST_F(PlayLoopTest, TogglesActOncePerPressAndOutliveTheMaze) {
    WriteFile(LEVEL, HallLevel(0));
    // A held over several passes toggles once; B and the stick click both
    // toggle the compass. R is saved in this maze.
    PlayThenQuit({{Press(BUTTON_A), Press(BUTTON_B), Press(BUTTON_UP)}, {}, {Press(BUTTON_R)}, {}});
    EXPECT_EQ(showStats, 1);
    EXPECT_EQ(showCompass, 0);
    const Position saved = savedPosition;

    // The next maze, another file: the flags and the saved position carry over.
    const char* other = "Quorvel/other.qlv";
    WriteFile(other, HallLevel(90));
    std::vector<std::pair<int, int>> flags;
    ScriptStart({{Release(BUTTON_A), Press(BUTTON_CLICK)},
                 {Press(BUTTON_L), Press(BUTTON_A), Release(BUTTON_A), Press(BUTTON_A), Release(BUTTON_A),
                  Press(BUTTON_A)},  // three presses, three toggles
                 {Press(BUTTON_START)}});
    ScriptOnPresent([&](SDL_Surface*, int) { flags.push_back({showStats, showCompass}); });
    EXPECT_EQ(PlayLevel(other), PlayOutcome::QuitToMenu);
    EXPECT_EQ(flags, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(Player.x, saved.x);
    EXPECT_EQ(Player.y, saved.y);
    EXPECT_EQ(Player.angle, 90);
}

TEST(CollisionTest, OnlyWallsAndPointsOutsideTheMazeAreRefused) {
    // 3 x 2 stored rows: a wall, the four floor letters and a zero byte.
    const char cells[6] = {'X', '0', 'x', 'o', 'O', '\0'};
    struct Case {
        int32_t x, y;
        bool open;
        const char* line;
    };
    const Case cases[] = {
        {0, 0, false, "whops\n"},   {63, 63, false, "whops\n"}, {64, 0, true, ""},
        {191, 0, true, ""},         {0, 64, true, ""},          {64, 64, true, ""},
        {191, 127, true, ""},       {-1, 0, false, "out\n"},    {192, 0, false, "out\n"},
        {0, -1, false, "out\n"},    {0, 128, false, "out\n"},   {INT32_MIN, 0, false, "out\n"},
        {INT32_MAX, INT32_MAX, false, "out\n"},
    };
    for (const Case& c : cases) {
        StartCapture();
        EXPECT_EQ(IsCellOpen(cells, 3, 2, c.x, c.y), c.open) << c.x << ", " << c.y;
        EXPECT_EQ(StopCapture(), c.line) << c.x << ", " << c.y;
    }
    // A width whose world size does not fit in 32 bits is bounded without
    // overflow (the sanitizer build traps one).
    StartCapture();
    EXPECT_FALSE(IsCellOpen(cells, INT32_MAX, 1, 0, 64));
    EXPECT_EQ(StopCapture(), "out\n");
}

TEST_F(PlayLoopTest, StepsOutOfTheMazeAreRefused) {
    // A corridor open to the left edge: x 32 -> 0 is taken, -4 is "out".
    WriteFile(LEVEL, "3\n1\n180\n1\n1\n3\n1\n00X\n");
    StartCapture();
    Seen after = PlayThenQuit(std::vector<Drain>{{Press(BUTTON_UP)}} + EmptyDrains(9));
    EXPECT_EQ(after.x, 0);
    EXPECT_EQ(StopCapture(), "out\nout\n");
}

}  // namespace
