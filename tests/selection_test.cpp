// A game of random mazes and the win screen between them. The draw is seeded
// from the clock, so every game here has at most one playable level file.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/controls.h"
#include "base/screen.h"
#include "base/text.h"
#include "maze/level.h"
#include "maze/play.h"
#include "maze/selection.h"
#include "platform/scripted/scripted.h"
#include "support/fixture.h"
#include "view/frame.h"

namespace {

// Level 7: an open 10 x 7 hall, start (3, 2) = (160, 96) facing +x, goal
// cell (8, 5), centre (480, 288).
constexpr const char* LEVEL_7 =
    "10\n7\n0\n3\n2\n8\n5\n"
    "XXXXXXXXXX\n"
    "X00000000X\n"
    "X00000000X\n"
    "X00000000X\n"
    "X00000000X\n"
    "X00000000X\n"
    "XXXXXXXXXX\n";

constexpr Position GOAL_7 = {480, 288};
constexpr Position START_7 = {160, 96};

// The area "You WIN!" may cover: its corner is (130, 70).
constexpr int TEXT_X = 130;
constexpr int TEXT_Y = 70;

int FontHeight(int points) {
    TTF_Font* font = TTF_OpenFont("Quorvel/arial.ttf", points);
    int height = TTF_FontHeight(font);
    TTF_CloseFont(font);
    return height;
}

constexpr Uint32 SKY = 0x0149FF;  // the sky of every frame of play

// The kernel's word on every file opened in folder from now on. The closes
// are watched too: the kernel folds an event into the one before it when
// the two are the same, so two opens in a row would count as one.
int WatchOpens(const char* folder) {
    const int watch = inotify_init1(IN_NONBLOCK);
    EXPECT_GE(watch, 0);
    EXPECT_GE(inotify_add_watch(watch, folder, IN_OPEN | IN_CLOSE), 0);
    return watch;
}

// How many times the file name was opened since WatchOpens; ends the watch.
int OpensOf(int watch, const std::string& name) {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_OPEN) != 0 && event->len > 0 && name == event->name) ++opens;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    return opens;
}

// What one present showed: a frame of play (some sky in the top line) or the
// black win screen, and where the player stood.
struct Shown {
    bool play;
    int32_t x;
    int32_t y;
};

class MazeSelectionTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        showStats = 0;
        showCompass = 1;
        // L takes the player straight into the goal of level 7.
        savedPosition = GOAL_7;
    }

    // Runs a game over drains; returns false if it did not end with them.
    bool PlayGame(std::vector<Drain> drains) {
        ScriptStart(std::move(drains));
        shown_.clear();
        ScriptOnPresent([this](SDL_Surface* surface, int) {
            shown_.push_back({CountNot(surface, 0, 0, 320, 1, SKY) < 320, Player.x, Player.y});
        });
        try {
            PlayRandomMaze();
        } catch (const ScriptRanOut&) {
            return false;
        }
        return true;
    }

    std::vector<Shown> shown_;
};

// Each maze drawn opens its file once, and loads it from that one read.
TEST_F(MazeSelectionTest, OnlyLevelSevenIsPlayedAfterEveryWinAndSelect) {
    WriteFile("Quorvel/lvl7.qlv", LEVEL_7);
    const int watch = WatchOpens("Quorvel");
    StartCapture();
    ASSERT_TRUE(PlayGame({
        {Press(BUTTON_UP)},                          // maze 1: walk a step
        {Release(BUTTON_UP), Press(BUTTON_SELECT)},  // ... and ask for another
        {Press(BUTTON_L)},                           // maze 2: into the goal
        {Press(BUTTON_B)},                           // win screen: B leaves it
        {Release(BUTTON_B)},                         // maze 3
        {Press(BUTTON_START)},
    }));
    EXPECT_EQ(StopCapture(), "");
    ASSERT_EQ(shown_.size(), 6u);
    const bool play[] = {true, true, true, false, true, true};
    for (size_t i = 0; i < shown_.size(); ++i) EXPECT_EQ(shown_[i].play, play[i]) << "present " << i;
    // Each maze starts at level 7's start, wherever the last one ended.
    for (size_t i : {0, 2, 4}) {
        EXPECT_EQ(shown_[i].x, START_7.x) << "present " << i;
        EXPECT_EQ(shown_[i].y, START_7.y) << "present " << i;
    }
    EXPECT_EQ(shown_[1].x, START_7.x + 4);
    EXPECT_EQ(OpensOf(watch, "lvl7.qlv"), 3) << "three mazes";
    EXPECT_EQ(showCompass, 1);  // the B that left the win screen did not toggle it
    EXPECT_EQ(TTF_FontHeight(currentFont), FontHeight(20));
}

TEST_F(MazeSelectionTest, WithoutLevelFilesTheGameSaysSoOnceAndReturns) {
    WriteFile("Quorvel/lvl25.qlv", LEVEL_7);  // not one of 0..24
    WriteFile("Quorvel/lvl07.qlv", LEVEL_7);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(PlayGame({}));
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ScriptPresents(), 0);
    EXPECT_EQ(out, "No level file Quorvel/lvl0.qlv to Quorvel/lvl24.qlv can be played; back to the menu.\n");
    EXPECT_EQ(TTF_FontHeight(currentFont), FontHeight(20));
}

// Level files that are there but cannot be played: not regular files, and
// headers the loader refuses.
void WriteUnplayableLevel(int n) {
    const std::string path = "Quorvel/lvl" + std::to_string(n) + ".qlv";
    switch (n % 5) {
        case 0: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
        case 1: ASSERT_EQ(mkdir(path.c_str(), 0755), 0); break;
        case 2: std::ofstream(path) << ""; break;
        case 3: std::ofstream(path) << "10\n7\n0\n3\n2\n8\n"; break;  // no goal row
        default: std::ofstream(path) << "\xEF\xBB\xBF" << LEVEL_7; break;
    }
}

// Each is passed over with one line naming it, once a game; with nothing
// left to play the game goes back to the menu.
TEST_F(MazeSelectionTest, LevelsThatCannotBePlayedArePassedOverWithOneLineEach) {
    for (int n = 0; n < LEVEL_COUNT; ++n) WriteUnplayableLevel(n);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(PlayGame({}));
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ScriptPresents(), 0);
    std::istringstream lines(out);
    std::set<std::string> named;
    std::string line;
    for (int i = 0; i < LEVEL_COUNT; ++i) {
        ASSERT_TRUE(std::getline(lines, line)) << out;
        const std::string name = line.substr(0, line.find(':'));
        EXPECT_TRUE(named.insert(name).second) << "twice: " << name;
        const int n = std::stoi(name.substr(std::string("Quorvel/lvl").size()));
        const char* why = n % 5 < 2 ? ": cannot be opened (not a regular file)"
                                    : ": refused: the header does not give all seven numbers (header field ";
        EXPECT_EQ(line.rfind(name + why, 0), 0u) << line;
    }
    ASSERT_TRUE(std::getline(lines, line)) << out;
    EXPECT_EQ(line, "No level file Quorvel/lvl0.qlv to Quorvel/lvl24.qlv can be played; back to the menu.");
    EXPECT_FALSE(std::getline(lines, line)) << out;
}

TEST_F(MazeSelectionTest, AmongUnplayableLevelsOnlyThePlayableOneIsPlayed) {
    for (int n = 0; n < LEVEL_COUNT; ++n) {
        if (n != 7) WriteUnplayableLevel(n);
    }
    WriteFile("Quorvel/lvl7.qlv", LEVEL_7);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(PlayGame({{Press(BUTTON_SELECT)}, {Release(BUTTON_SELECT)}, {Press(BUTTON_SELECT)},
                          {Release(BUTTON_SELECT)}, {Press(BUTTON_START)}}));
    const std::string out = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(shown_.size(), 5u);
    for (const Shown& shown : shown_) {
        EXPECT_EQ(shown.x, START_7.x);
        EXPECT_EQ(shown.y, START_7.y);
    }
    std::istringstream lines(out);
    std::set<std::string> named;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(named.insert(line).second) << "twice: " << line;
        EXPECT_EQ(line.find("lvl7.qlv"), std::string::npos) << line;
    }
}

TEST_F(MazeSelectionTest, StartOnTheWinScreenEndsTheNextMazeWithItsRelease) {
    WriteFile("Quorvel/lvl7.qlv", LEVEL_7);
    ASSERT_TRUE(PlayGame({{Press(BUTTON_L)}, {Press(BUTTON_START)}, {Press(BUTTON_UP)}, {Release(BUTTON_START)}}));
    ASSERT_EQ(shown_.size(), 4u);
    EXPECT_FALSE(shown_[1].play);
    EXPECT_EQ(shown_[3].x, START_7.x + 4);  // the next maze ran until the release
    EXPECT_EQ(ScriptEventsLeft(), 0u);
}

TEST_F(MazeSelectionTest, OtherButtonsLeaveTheWinScreenAndTheirReleaseReachesTheMaze) {
    WriteFile("Quorvel/lvl7.qlv", LEVEL_7);
    // X leaves the win screen (A in the same drain is taken there too); the
    // maze sees only X's release, which must not change the walking step.
    ASSERT_TRUE(PlayGame({
        {Press(BUTTON_L)},
        {Press(BUTTON_X), Press(BUTTON_A)},
        {Press(BUTTON_UP)},
        {Release(BUTTON_X)},
        {},
        {Press(BUTTON_START)},
    }));
    ASSERT_EQ(shown_.size(), 6u);
    EXPECT_FALSE(shown_[1].play);
    std::vector<int32_t> xs;
    for (size_t i = 2; i < shown_.size(); ++i) xs.push_back(shown_[i].x);
    EXPECT_EQ(xs, (std::vector<int32_t>{160, 164, 168, 172}));
    EXPECT_EQ(showStats, 0);
}

TEST_F(MazeSelectionTest, OnlyAButtonPressLeavesTheWinScreen) {
    WriteFile("Quorvel/lvl7.qlv", LEVEL_7);
    ASSERT_TRUE(PlayGame({
        {Press(BUTTON_L)},
        {Release(BUTTON_B)},
        {KeyDown(SDLK_s), KeyUp(SDLK_s)},
        {KeyDown(SDLK_ESCAPE)},
        {QuitEvent()},
        {},
        {Press(BUTTON_VOLUME_DOWN)},  // a button no screen uses still counts
        {Press(BUTTON_START)},
    }));
    ASSERT_EQ(shown_.size(), 8u);
    for (size_t i = 1; i <= 6; ++i) EXPECT_FALSE(shown_[i].play) << "present " << i;
    EXPECT_TRUE(shown_[7].play);
}

TEST_F(MazeSelectionTest, WinScreenFlickersYouWinAndShowsItsLastFrame) {
    const int textHeight = FontHeight(40);
    std::set<Uint32> colours;
    int presents = 0;
    ScriptStart(EmptyDrains(5) + std::vector<Drain>{{Press(BUTTON_UP), Press(BUTTON_A), Release(BUTTON_UP)}});
    ScriptOnPresent([&](SDL_Surface* surface, int) {
        ++presents;
        int minX = 320, minY = 240, maxX = -1, maxY = -1;
        Uint32 brightest = 0;
        int brightestSum = -1;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                Uint32 rgb = PixelRgb(surface, x, y);
                if (rgb == 0) continue;
                ASSERT_NE(rgb >> 16, 255u);
                ASSERT_NE((rgb >> 8) & 255, 255u);
                ASSERT_NE(rgb & 255, 255u);
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
                int sum = int(rgb >> 16) + int((rgb >> 8) & 255) + int(rgb & 255);
                if (sum > brightestSum) brightest = rgb, brightestSum = sum;
            }
        }
        // Text drawn only in a box from (130, 70), as wide as eight letters.
        ASSERT_GE(maxX, 0) << "nothing drawn";
        EXPECT_GE(minX, TEXT_X);
        EXPECT_LE(minX, TEXT_X + 8);
        EXPECT_GE(minY, TEXT_Y);
        EXPECT_LT(maxY, TEXT_Y + textHeight);
        EXPECT_GT(maxX, TEXT_X + 100);
        EXPECT_LT(maxX, 320);
        colours.insert(brightest);
    });
    ShowWinScreen(screen);
    EXPECT_EQ(presents, 6);  // the pass that took the press is still shown
    EXPECT_EQ(ScriptEventsLeft(), 0u);
    EXPECT_GT(colours.size(), 1u);  // a fresh colour each pass
    EXPECT_EQ(TTF_FontHeight(currentFont), textHeight);
}

// The browser page hands the game at most as many levels as it plays: its
// MAX_LEVELS in web_files.js is the game's LEVEL_COUNT.
TEST(LevelCount, IsTheBrowserPagesMostHandedOverLevels) {
    std::ifstream file(std::string(QUORVEL_SOURCE_DIR) + "/src/platform/web/page/web_files.js");
    std::stringstream text;
    text << file.rdbuf();
    std::smatch found;
    const std::string source = text.str();
    ASSERT_TRUE(std::regex_search(source, found, std::regex(R"(const MAX_LEVELS = (\d+);)")))
        << "web_files.js has no MAX_LEVELS";
    EXPECT_EQ(std::stoi(found[1]), LEVEL_COUNT);
}

}  // namespace
