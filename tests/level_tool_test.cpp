// quorvel-level, the level authors' tool: what check says about broken
// levels, that the shipped and generated levels pass, the text map, the
// rendered frame, and that tracing a load does not change what it loads.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "maze/level.h"
#include "quorvel-level/check.h"
#include "quorvel-level/cli.h"
#include "quorvel-level/generate.h"
#include "quorvel-level/loaded.h"
#include "quorvel-level/map.h"
#include "quorvel-level/render.h"
#include "quorvel-level/walk.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string HEADER = "5\n5\n0\n2\n2\n4\n4\n";
const std::string BODY = "XXXXX\nX000X\nX0X0X\nX000X\nXXXXX\n";
const std::string EXAMPLE = HEADER + BODY;
const std::string RING = "5\n5\n0\n3\n3\n4\n4\nXXXXX\nX000X\nX000X\nX000X\nXXXXX\n";

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

ToolRun RunTool(const std::string& command, const std::vector<std::string>& args) {
    StartCapture();
    ::testing::internal::CaptureStderr();
    const int status = RunLevelToolCommand(command, args);
    std::string err = ::testing::internal::GetCapturedStderr();
    return ToolRun{status, StopCapture(), err};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool HasLine(const std::string& text, const std::string& line) {
    const std::vector<std::string> lines = Lines(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A saved picture as a 32-bit surface, whatever depth the file has.
SDL_Surface* LoadPicture32(const char* path) {
    SDL_Surface* file = SDL_LoadBMP(path);
    if (file == nullptr) return nullptr;
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, file->w, file->h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    SDL_BlitSurface(file, nullptr, picture, nullptr);
    SDL_FreeSurface(file);
    return picture;
}

class LevelToolTest : public GameFolderTest {
protected:
    LevelToolTest() : GameFolderTest(false) {}
};

struct CheckCase {
    const char* name;
    std::string text;
    const char* line;  // printed after "<name>.qlv"
    int status;
};

// One broken level per trap, with the line check must print for it.
const std::vector<CheckCase> CHECK_CASES = {
    {"too-large", "50\n45\n0\n2\n2\n4\n4\n" + BODY,
     ":1:1: error: the game refuses this level and keeps the maze it had: width x (height + 3) = 50 x 48 = 2400 "
     "cells, more than the 2048 it holds (the largest square level is 43 x 43)", 1},
    {"zero-width", "0\n5\n0\n2\n2\n4\n4\n" + BODY,
     ":1:1: error: the game refuses this level and keeps the maze it had: its width is 0, but width and height "
     "must be 1 or more", 1},
    {"huge-number", "5\n5\n0\n2\n99999999999\n4\n4\n" + BODY,
     ":5:1: error: header field 5 (start row) does not fit in 32 bits: the game refuses this level and keeps the "
     "maze it had", 1},
    {"far-start", "5\n5\n0\n2\n40000000\n4\n4\n" + BODY,
     ":5:1: error: the game refuses this level and keeps the maze it had: its start row 40000000 is too large (in "
     "world units it does not fit in 32 bits)", 1},
    {"angle-word", "5\n5\nzero\n2\n2\n4\n4\n" + BODY,
     ":3:1: error: header field 3 (start angle) is not a number (found 'z'): the game refuses this level and keeps "
     "the maze it had (a header gives all seven numbers)", 1},
    {"empty", "",
     ":1:1: error: the file ends before header field 1 (width): the game refuses this level and keeps the maze it "
     "had (a header gives all seven numbers)", 1},
    {"six-values", "5 5 0 2 2 4",
     ":1:12: error: the file ends before header field 7 (goal row): the game refuses this level and keeps the maze "
     "it had (a header gives all seven numbers)", 1},
    {"byte-order-mark", "\xEF\xBB\xBF" + EXAMPLE,
     ":1:1: error: header field 1 (width) is not a number (found byte 0xEF): the game refuses this level and keeps "
     "the maze it had (a header gives all seven numbers)", 1},
    {"tall", "3\n8\n0\n2\n2\n2\n7\nXXX\nX0X\nX0X\nX0X\nX0X\nX0X\nX0X\nXXX\n",
     ":15:3: error: the game reads only width x (height + 2) = 30 characters of the body, line ends included, so 1 "
     "cell from here on (row 8) is never read and keeps whatever an earlier level left there; a row and its line "
     "end cost width + 1 = 4 reads, so a level is read whole only when it is at most 2 x width + 1 = 7 rows "
     "high", 1},
    {"tall-crlf", "5\r\n7\r\n0\r\n2\r\n2\r\n4\r\n6\r\nXXXXX\r\nX000X\r\nX0X0X\r\nX000X\r\nX0X0X\r\nX000X\r\nXXXXX\r\n",
     ":14:4: error: the game reads only width x (height + 2) = 45 characters of the body, line ends included, so 2 "
     "cells from here on (row 7) are never read and keep whatever an earlier level left there; with CR LF line "
     "ends a row costs width + 2 = 7 reads, so a level is read whole only when it is at most width + 1 = 6 rows "
     "high", 1},
    {"start-in-wall", "5\n5\n0\n1\n1\n4\n4\n" + BODY,
     ":4:1: error: the start (column 1, row 1) is in a wall: the player starts inside it", 1},
    {"goal-outside", "5\n5\n0\n2\n2\n6\n4\n" + BODY,
     ":6:1: error: the goal (column 6, row 4) is outside the 5 x 5 maze; the goal cannot be reached", 1},
    {"goal-below", "5\n5\n0\n2\n2\n2\n7\n" + BODY,
     ":6:1: error: the goal (column 2, row 7) is outside the 5 x 5 maze: it lies in the three rows below the maze, "
     "which hold whatever an earlier level left there; the goal cannot be reached", 1},
    {"goal-in-wall", "5\n5\n0\n2\n2\n3\n3\n" + BODY,
     ":6:1: error: the goal (column 3, row 3) is in a wall: the player can never stand in it", 1},
    {"unreachable", HEADER + "XXXXX\nX000X\nXXXXX\nX000X\nXXXXX\n",
     ":6:1: error: the goal (column 4, row 4) cannot be reached from the start (column 2, row 2): no path of open "
     "cells joins them (walking from cell to cell, not diagonally)", 1},
    {"crlf", "5\r\n5\r\n0\r\n2\r\n2\r\n4\r\n4\r\nXXXXX\r\nX000X\r\nX0X0X\r\nX000X\r\nXXXXX\r\n",
     ":8:6: warning: CR LF line ends: the game drops the CRs, but each one uses up a read, so a row costs width + 2 "
     "= 7 of the 35 reads and a level is read whole only when it is at most width + 1 = 6 rows high (this level's 5 "
     "rows fit)", 0},
    {"spaces", HEADER + "X X X X X\nX000X\nX0X0X\nX000X\nXXXXX\n",
     ":8:2: warning: 4 characters on this line are not cells and are dropped (' ' x4): only X (wall) and 0, x, o, O "
     "(floor) are cells, and each dropped character still uses up one of the width x (height + 2) = 35 reads", 0},
    {"no-final-lf", HEADER + "XXXXX\nX000X\nX0X0X\nX000X\nXXXXX",
     ":12:5: warning: the file does not end with a line end, and the game's reads past its end repeat the last "
     "character: 'X' is stored 6 more times, in the cells from column 1, row 6 to column 1, row 7 (the rows below "
     "the maze)", 0},
    {"short", HEADER + "XXXXX\nX000X\nX0X0X\nX000X\n",
     ":12:1: warning: the body holds 20 of the 5 x 5 = 25 cells; 5 cells from column 1, row 5 on are never "
     "written: in the game they keep what an earlier level left there (checked here as open floor)", 0},
    {"long", HEADER + BODY + "XXXXX\n",
     ":13:1: warning: the body holds 30 cells, 5 more than the 5 x 5 = 25 of the maze (it has 6 lines of cells: is "
     "the height right?); 5 of them fill the rows below the maze", 0},
    {"ragged", HEADER + "XXXXXX\nX00X\nX0X0X\nX000X\nXXXXX\n",
     ":8:1: warning: this line holds 6 cells, but the width is 5: the body is read as one stream, so the cells that "
     "follow slide along the rows (1 more line does not hold whole rows either)", 1},
    {"no-border", HEADER + "X000X\nX000X\nX0X0X\nX000X\nXXXXX\n",
     ":8:2: warning: no wall border: 3 cells on the edge of the maze are open (the first at column 2, row 1): rays "
     "leave the maze through them and show a false wall far away", 0},
    {"odd-angle", "5\n5\n45\n2\n2\n4\n4\n" + BODY,
     ":3:1: warning: start angle 45 is odd: turns go 2 degrees at a time, so the view can never look straight "
     "along a corridor (0, 90, 180 or 270 degrees)", 0},
    {"wide-angle", "5\n5\n450\n2\n2\n4\n4\n" + BODY,
     ":3:1: warning: start angle 450 is outside 0..359: the player faces 90 degrees, but the stats show View: 450 "
     "until the first turn", 0},
    {"octal", "5\n010\n0\n2\n2\n4\n4\n" + BODY + "X000X\nX0X0X\nXXXXX\n",
     ":2:1: warning: header field 2 (height) '010' starts with 0, so the game reads it as an octal number: 8", 0},
    {"lower-x", HEADER + "XXXXX\nX000X\nX0x0X\nX000X\nXXXXX\n",
     ":10:3: warning: lower-case 'x' is open floor, not a wall: only 'X' is a wall (1 cell)", 0},
    {"start-is-goal", "5\n5\n0\n2\n2\n2\n2\n" + BODY,
     ":6:1: warning: the goal is the start cell: the level is won the moment it starts", 0},
    {"example", EXAMPLE, ": ok (5 x 5, goal reachable in 4 steps)", 0},
};

TEST_F(LevelToolTest, CheckPrintsTheLineForEachTrapWithItsStatus) {
    for (const CheckCase& c : CHECK_CASES) {
        const std::string file = std::string(c.name) + ".qlv";
        WriteFile(file, c.text);
        const ToolRun run = RunTool("check", {file});
        EXPECT_TRUE(HasLine(run.out, file + c.line)) << c.name << " printed:\n" << run.out;
        EXPECT_EQ(run.status, c.status) << c.name << " printed:\n" << run.out;
    }
}

TEST_F(LevelToolTest, CheckAnswersTwoForAFileItCannotReadAndGoesOn) {
    WriteFile("good.qlv", EXAMPLE);
    WriteFile("bad.qlv", "5\n5\n0\n1\n1\n4\n4\n" + BODY);
    const ToolRun run = RunTool("check", {"missing.qlv", "good.qlv", "bad.qlv"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(HasLine(run.out, "missing.qlv: cannot be read: No such file or directory")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "good.qlv: ok (5 x 5, goal reachable in 4 steps)")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "bad.qlv: 2 errors")) << run.out;

    // Only regular files are read: none of these may block or read forever.
    fs::create_directory("folder.qlv");
    ASSERT_EQ(mkfifo("fifo.qlv", 0644), 0);
    fs::create_symlink("/dev/zero", "zero.qlv");
    for (const char* file : {"folder.qlv", "fifo.qlv", "zero.qlv"}) {
        const ToolRun refused = RunTool("check", {file});
        EXPECT_EQ(refused.out, std::string(file) + ": cannot be read: not a regular file\n");
        EXPECT_EQ(refused.status, 2);
    }
}

// The tool reads no more of a file than the game could, plus room for what
// check says, and says that it stopped.
TEST_F(LevelToolTest, CheckReadsALongFileOnlyAsFarAsTheGameCould) {
    const size_t size = 4 * MAX_LEVEL_FILE_BYTES;
    WriteFile("long.qlv", EXAMPLE + std::string(size - EXAMPLE.size(), '\n'));
    std::string error;
    std::unique_ptr<LoadedLevel> loaded = LoadAsFirstLevel("long.qlv", &error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->text.size(), MAX_LEVEL_FILE_BYTES);
    const ToolRun run = RunTool("check", {"long.qlv"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(HasLine(run.out, "long.qlv:65505:1: warning: the file goes on past its first 65536 bytes, which check does "
                                 "not look at; the game reads none of them")) << run.out;

    // A header that runs past what the tool reads cannot be checked as the
    // game would read it.
    WriteFile("padded.qlv", std::string(size, ' ') + EXAMPLE);
    const ToolRun padded = RunTool("check", {"padded.qlv"});
    EXPECT_EQ(padded.status, 2);
    EXPECT_EQ(padded.out, "padded.qlv: cannot be checked: the game reads past its first 65536 bytes, which is all this "
                          "tool reads\n");

    // The level editor's text, loaded from memory, counts as far as a file
    // would, and loads as that file does.
    const std::string longText = EXAMPLE + std::string(size - EXAMPLE.size(), '\n');
    std::unique_ptr<LoadedLevel> fromText = LoadTextAsFirstLevel("level", longText, &error);
    ASSERT_NE(fromText, nullptr) << error;
    EXPECT_TRUE(fromText->cutShort);
    EXPECT_EQ(fromText->text, loaded->text);
    EXPECT_EQ(fromText->cellOffset, loaded->cellOffset);
    EXPECT_EQ(fromText->level.cells, loaded->level.cells);
    EXPECT_EQ(fromText->level.width, loaded->level.width);
    EXPECT_EQ(fromText->level.goalX, loaded->level.goalX);
    EXPECT_EQ(fromText->player.angle, loaded->player.angle);
    EXPECT_EQ(LoadTextAsFirstLevel("level", std::string(size, ' ') + EXAMPLE, &error), nullptr);
    EXPECT_EQ(error, "cannot be checked: the game reads past its first 65536 bytes, which is all this tool reads");
}

TEST_F(LevelToolTest, CheckLooksAtTheLevelAsTheFirstOfARunWhateverWasLoadedBefore) {
    // A full 20 x 20 level of walls, then the short example: the game would
    // keep the walls in the cells the example does not write; check does not.
    WriteFile("walls.qlv", "20\n20\n0\n2\n2\n3\n3\n" + std::string(20 * 21 * 2, 'X'));
    LoadLevelQuietly("walls.qlv");
    WriteFile("short.qlv", HEADER + "XXXXX\nX000X\nX0X0X\nX000X\n");
    const ToolRun run = RunTool("check", {"short.qlv"});
    EXPECT_TRUE(HasLine(run.out, "short.qlv: ok with 2 warnings (5 x 5, goal reachable in 4 steps)")) << run.out;
}

// The shipped levels must load as their authors wrote them and be winnable.
TEST_F(LevelToolTest, ShippedLevelsHaveNoErrors) {
    const fs::path folder = fs::path(QUORVEL_SOURCE_DIR) / "data" / "levels";
    std::vector<fs::path> levels;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".qlv") levels.push_back(entry.path());
    }
    ASSERT_EQ(levels.size(), 25u) << folder;
    for (const fs::path& level : levels) {
        std::string error;
        std::unique_ptr<LoadedLevel> loaded = LoadAsFirstLevel(level.string(), &error);
        ASSERT_NE(loaded, nullptr) << error;
        const CheckResult result = CheckLevel(*loaded);
        std::string printed;
        for (const Finding& finding : result.findings) printed += FormatFinding(*loaded, finding) + "\n";
        EXPECT_EQ(result.ErrorCount(), 0) << printed;
        EXPECT_GE(result.steps, 1) << level;
    }
}

TEST_F(LevelToolTest, GeneratedLevelsPassCheckCleanWithTheGoalAtTheFarthestCell) {
    struct Size {
        int32_t width;
        int32_t height;
    };
    // Smallest, square, even sides, the largest square, the tallest a width
    // allows, a store filled exactly, the widest strip.
    const Size sizes[] = {{3, 4}, {4, 3}, {9, 9}, {16, 12}, {43, 43}, {20, 41}, {64, 29}, {341, 3}};
    for (const Size size : sizes) {
        for (uint64_t seed = 1; seed <= 100; ++seed) {
            const std::string name = "new-" + std::to_string(size.width) + "x" + std::to_string(size.height) + "-" +
                                     std::to_string(seed) + ".qlv";
            WriteFile(name, NewLevel(size.width, size.height, seed));
            std::string error;
            std::unique_ptr<LoadedLevel> loaded = LoadAsFirstLevel(name, &error);
            ASSERT_NE(loaded, nullptr) << error;
            const CheckResult result = CheckLevel(*loaded);
            for (const Finding& finding : result.findings) ADD_FAILURE() << FormatFinding(*loaded, finding);
            ASSERT_TRUE(result.findings.empty()) << ReadFile(name);

            const int32_t startColumn = loaded->header[3] - 1;
            const int32_t startRow = loaded->header[4] - 1;
            const std::vector<int32_t> distance = WalkingDistances(loaded->level.cells.data(), size.width,
                                                                   size.height, startColumn, startRow, size.width * size.height);
            EXPECT_EQ(result.steps, *std::max_element(distance.begin(), distance.end())) << name;
            fs::remove(name);
        }
    }
}

TEST_F(LevelToolTest, NewIsTheSameForTheSameSeedAndRefusesSizesTheGameCannotHold) {
    EXPECT_EQ(NewLevel(15, 11, 7), NewLevel(15, 11, 7));
    EXPECT_NE(NewLevel(15, 11, 7), NewLevel(15, 11, 8));

    struct Refusal {
        int64_t width;
        int64_t height;
        const char* says;
    };
    const Refusal refusals[] = {
        {2, 5, "2 x 5 is too small"},
        {5, 2, "5 x 2 is too small"},
        {3, 3, "3 x 3 leaves one open cell"},
        {44, 44, "44 x 44 does not fit: width x (height + 3) = 2068 is more than the 2048 cells"},
        {10, 22, "10 x 22 cannot be read whole"},
        {-5, 5, "-5 x 5 is too small"},
    };
    for (const Refusal& refusal : refusals) {
        EXPECT_NE(NewLevelSizeProblem(refusal.width, refusal.height).find(refusal.says), std::string::npos)
            << NewLevelSizeProblem(refusal.width, refusal.height);
    }
    for (const auto& fits : {std::pair<int64_t, int64_t>{43, 43}, {10, 21}, {3, 4}, {341, 3}}) {
        EXPECT_EQ(NewLevelSizeProblem(fits.first, fits.second), "");
    }

    EXPECT_EQ(RunTool("new", {"3", "3"}).status, 2);
    EXPECT_EQ(RunTool("new", {"ten", "3"}).status, 2);
    EXPECT_EQ(RunTool("new", {"10", "10", "-o", "made.qlv", "--seed", "3"}).status, 0);
    EXPECT_EQ(ReadFile("made.qlv"), NewLevel(10, 10, 3));
}

TEST_F(LevelToolTest, MapShowsTheStoreAsTheGameHoldsIt) {
    const std::string key =
        "key: X wall, . open, ? not written by this file (in the game: what an earlier level left there)\n";
    WriteFile("example.qlv", EXAMPLE);
    ToolRun run = RunTool("map", {"example.qlv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "XXXXX\n"
              "X>..X\n"
              "X.X.X\n"
              "X..GX\n"
              "XXXXX\n"
              "?????  <- rows 6 to 8 lie below the maze\n"
              "?????\n"
              "?????\n"
              "start: column 2, row 2 (>), angle 0; goal: column 4, row 4 (G)\n" + key);

    // Without the final line end the last X repeats into the rows below.
    WriteFile("no-lf.qlv", "5\n5\n100\n4\n2\n2\n9\n" + BODY.substr(0, BODY.size() - 1));
    run = RunTool("map", {"no-lf.qlv"});
    EXPECT_EQ(run.out,
              "XXXXX\n"
              "X..^X\n"
              "X.X.X\n"
              "X...X\n"
              "XXXXX\n"
              "XXXXX  <- rows 6 to 8 lie below the maze\n"
              "X????\n"
              "?????\n"
              "start: column 4, row 2 (^), angle 100; goal: column 2, row 9, outside the maze\n" + key);

    WriteFile("big.qlv", "50\n45\n0\n2\n2\n4\n4\n");
    EXPECT_EQ(RunTool("map", {"big.qlv"}).status, 1);
}

TEST_F(LevelToolTest, AngleMarksPointAlongTheNearestAxisOrDiagonal) {
    const std::pair<int32_t, char> marks[] = {{0, '>'},  {22, '>'}, {23, '/'},  {45, '/'}, {90, '^'},
                                              {135, '\\'}, {180, '<'}, {225, '/'}, {270, 'v'}, {315, '\\'},
                                              {338, '>'}, {-90, 'v'}, {450, '^'}};
    for (const auto& [angle, mark] : marks) EXPECT_EQ(AngleMark(angle), mark) << angle;
}

TEST_F(LevelToolTest, MapPictureUsesTheWallColoursAndMarksTheGoal) {
    WriteFile("example.qlv", EXAMPLE);
    std::string error;
    std::unique_ptr<LoadedLevel> loaded = LoadAsFirstLevel("example.qlv", &error);
    ASSERT_NE(loaded, nullptr);
    WallColours = {1, 2, 3, 4, 5, 6};  // the player's colours are not the tool's
    SDL_Surface* picture = MapPicture(*loaded, 8, DEFAULT_WALL_COLOURS);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 40);
    EXPECT_EQ(picture->h, 64);
    EXPECT_EQ(PixelRgb(picture, 20, 2), 0x6C0002u);   // the top wall, between walls: wall 1
    EXPECT_EQ(PixelRgb(picture, 16, 20), 0xB90003u);  // the west face of the centre wall: wall 2
    EXPECT_EQ(PixelRgb(picture, 20, 20), 0x6C0002u);
    EXPECT_EQ(PixelRgb(picture, 28, 28), 0x00C800u);  // the goal
    EXPECT_EQ(PixelRgb(picture, 4, 50), 0x6E6E6Eu);   // a row below the maze, never written
    SDL_FreeSurface(picture);
}

TEST_F(LevelToolTest, RenderOfTheRingShowsTheEastWallInWallTwo) {
    WriteFile("ring.qlv", RING);
    std::string error;
    std::unique_ptr<LoadedLevel> loaded = LoadAsFirstLevel("ring.qlv", &error);
    ASSERT_NE(loaded, nullptr);
    WallColours = {1, 2, 3, 4, 5, 6};  // the player's colours are not the tool's
    RenderView view = StartView(*loaded);
    EXPECT_EQ(view.x, 160);
    EXPECT_EQ(view.y, 160);
    view.compass = false;
    SDL_Surface* frame = RenderFrame(*loaded, view, DEFAULT_WALL_COLOURS);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(RectIs(frame, 180, 28, 6, 184, 0xB90003));
    EXPECT_EQ(PixelRgb(frame, 182, 27), 0x0149FFu);  // sky above the strip
    EXPECT_EQ(PixelRgb(frame, 182, 212), 0x000000u); // floor below it
    SDL_FreeSurface(frame);

    // Through the program: the same strip in the saved picture, with the
    // compass panel over the bottom lines, and one line saying the arrow
    // pictures were not found (this folder and the test's have none).
    const ToolRun run = RunTool("render", {"ring.qlv", "-o", "ring.bmp", "--x", "160", "--y", "160", "--angle", "0"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Lines(run.out).size(), 1u) << run.out;
    EXPECT_NE(run.out.find("drawn without compass arrow"), std::string::npos) << run.out;
    SDL_Surface* saved = LoadPicture32("ring.bmp");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->w, 320);
    EXPECT_EQ(saved->h, 240);
    EXPECT_TRUE(RectIs(saved, 180, 28, 6, 182, 0xB90003));
    EXPECT_TRUE(RectIs(saved, 0, 210, 320, 30, 0x000000));
    SDL_FreeSurface(saved);
}

TEST_F(LevelToolTest, RenderDrawsTheHudFromTheQuorvelFolder) {
    for (int k = 1; k <= 16; ++k) CopyFromGame("Quorvel/arrow" + std::to_string(k) + ".bmp");
    CopyFromGame("Quorvel/arial.ttf");
    WriteFile("ring.qlv", RING);
    const ToolRun run = RunTool("render", {"ring.qlv", "-o", "ring.bmp", "--stats"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    SDL_Surface* saved = LoadPicture32("ring.bmp");
    ASSERT_NE(saved, nullptr);
    EXPECT_GT(CountNot(saved, 0, 210, 30, 30, 0x000000), 0);   // the arrow
    EXPECT_GT(CountNot(saved, 32, 210, 60, 28, 0x000000), 0);  // the stats text
    SDL_FreeSurface(saved);
}

TEST_F(LevelToolTest, BadUsageAnswersTwoWithoutTouchingAnything) {
    WriteFile("example.qlv", EXAMPLE);
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
        {"check", {}},
        {"check", {"--frobnicate", "example.qlv"}},
        {"map", {}},
        {"map", {"example.qlv", "--bmp"}},
        {"map", {"example.qlv", "example.qlv"}},
        {"render", {"example.qlv"}},
        {"render", {"example.qlv", "-o", "out.bmp", "--angle", "north"}},
        {"render", {"example.qlv", "-o", "out.bmp", "--x", "-2147483617"}},  // past any start a level can give
        {"render", {"missing.qlv", "-o", "out.bmp"}},
        {"new", {"5"}},
        {"new", {"5", "5", "--seed"}},
        {"new", {"5", "5", "-o", ""}},
        {"render", {"example.qlv", "-o", ""}},
        {"map", {"example.qlv", "--bmp", ""}},
        {"frobnicate", {}},
    };
    for (const auto& [command, args] : runs) {
        EXPECT_EQ(RunTool(command, args).status, 2) << command << " " << (args.empty() ? "" : args[0]);
    }
    EXPECT_FALSE(FileExists("out.bmp"));
    for (const char* command : {"check", "map", "render", "new"}) {
        const ToolRun help = RunTool(command, {"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind(std::string("usage: quorvel-level ") + command, 0), 0u) << help.out;
    }
}

// Every output is written beside its file and renamed over it: when the
// disk is full or the file size limit is reached, the old file stays as it
// was, no temporary file is left, and the message names the real cause.
TEST_F(LevelToolTest, AFailedWriteLeavesTheOldFileAndSaysWhy) {
    WriteFile("example.qlv", EXAMPLE);
    const std::string old = "an earlier version\n";
    struct Output {
        const char* command;
        std::vector<std::string> args;
        const char* file;
    };
    const Output outputs[] = {
        {"new", {"43", "43", "--seed", "1", "-o", "keep.qlv"}, "keep.qlv"},
        {"map", {"example.qlv", "--bmp", "map.bmp"}, "map.bmp"},
        {"render", {"example.qlv", "-o", "view.bmp", "--no-compass"}, "view.bmp"},
    };
    for (const Output& output : outputs) {
        const std::string file = output.file;
        const std::string temporary = file + ".new";
        SCOPED_TRACE(file);

        // A full disk: the temporary file is the device that is always full.
        WriteFile(file, old);
        fs::create_symlink("/dev/full", temporary);
        ToolRun run = RunTool(output.command, output.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(ReadFile(file), old);
        EXPECT_FALSE(fs::is_symlink(temporary));
        EXPECT_NE(run.err.find(file + " was not written"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;

        // A file size limit of 1 KiB, which each of these outputs passes.
        struct sigaction ignore {}, before {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &before);
        rlimit limit{}, unlimited{};
        getrlimit(RLIMIT_FSIZE, &unlimited);
        limit = unlimited;
        limit.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        run = RunTool(output.command, output.args);
        setrlimit(RLIMIT_FSIZE, &unlimited);
        sigaction(SIGXFSZ, &before, nullptr);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(ReadFile(file), old);
        EXPECT_FALSE(FileExists(temporary));
        EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;

        // And with room, the file is replaced.
        run = RunTool(output.command, output.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(ReadFile(file), old);
        EXPECT_FALSE(FileExists(temporary));
    }
    EXPECT_EQ(ReadFile("keep.qlv"), NewLevel(43, 43, 1));
}

TEST_F(LevelToolTest, HelpNamesEachCommand) {
    for (const char* command : {"check", "map", "render", "new"}) {
        std::vector<std::string> words = {"quorvel-level", "help", command};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        StartCapture();
        const int status = RunLevelTool(static_cast<int>(argv.size()), argv.data());
        const std::string out = StopCapture();
        EXPECT_EQ(status, 0) << command;
        EXPECT_EQ(out.rfind(std::string("usage: quorvel-level ") + command, 0), 0u) << out;
    }
}

// check points at bytes it works out from the text and the loader's report:
// each stored cell's character must be the one the game stored there, and
// the tool's load from the bytes it read must equal the game's from the file.
TEST_F(LevelToolTest, EveryStoredCellIsTracedToItsCharacter) {
    for (const CheckCase& c : CHECK_CASES) {
        WriteFile("level.qlv", c.text);
        std::string error;
        std::unique_ptr<LoadedLevel> loaded = LoadAsFirstLevel("level.qlv", &error);
        ASSERT_NE(loaded, nullptr) << c.name << ": " << error;
        Level = LevelRecord{};
        Player = PlayerRecord{};
        const LoadReport game = LoadLevelQuietly("level.qlv");
        EXPECT_EQ(std::memcmp(&loaded->level, &Level, sizeof Level), 0) << c.name;
        EXPECT_EQ(game.failure, loaded->report.failure) << c.name;
        ASSERT_EQ(loaded->cellOffset.size(), static_cast<size_t>(game.cellsStored)) << c.name;
        for (size_t n = 0; n < loaded->cellOffset.size(); ++n) {
            EXPECT_EQ(loaded->text[static_cast<size_t>(loaded->cellOffset[n])], Level.cells[n]) << c.name << " cell " << n;
        }
        for (long offset : loaded->dropped) EXPECT_FALSE(IsCellCharacter(loaded->text[static_cast<size_t>(offset)])) << c.name;
        if (game.failure == LoadFailure::None) {
            EXPECT_EQ(loaded->fieldStart[0], static_cast<long>(loaded->text.find_first_not_of(" \t\r\n"))) << c.name;
            EXPECT_EQ(static_cast<int32_t>(loaded->dropped.size()) + loaded->cellsBeforeEnd, game.reads - game.readsAtEnd)
                << c.name;
        }
    }
}

}  // namespace
