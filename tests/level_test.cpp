// The level loader: header reading, the body stream, and what a load that
// fails or is refused leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "base/screen.h"
#include "base/text.h"
#include "maze/level.h"
#include "support/fixture.h"

namespace {

const std::string RING_HEADER = "5\n5\n0\n2\n2\n4\n4\n";
const std::vector<std::string> RING_ROWS = {"XXXXX", "X000X", "X0X0X", "X000X", "XXXXX"};
const std::string RING_CELLS = "XXXXXX000XX0X0XX000XXXXXX";

std::string Body(const std::vector<std::string>& rows, const std::string& end) {
    std::string body;
    for (const std::string& row : rows) body += row + end;
    return body;
}

const std::string RING = RING_HEADER + Body(RING_ROWS, "\n");

// The cells a load is expected to leave: '?' marks entries no load wrote.
std::string Cells(const std::string& stored, size_t upTo = 64) {
    std::string cells = stored;
    cells.resize(upTo, '?');
    return cells;
}

struct Expected {
    int32_t width, height;
    int32_t x, y, angle;
    int32_t goalX, goalY, goalMinX, goalMaxX, goalMinY, goalMaxY;
};

// The 5 x 5 ring with a wall in the middle: start (2, 2), goal (4, 4).
constexpr Expected RING_RECORDS = {5, 8, 96, 96, 0, 224, 224, 192, 256, 192, 256};

struct LoadCase {
    const char* name;
    std::string before;  // loaded first when not empty
    std::string text;
    Expected records;
    std::string cells;  // the first 64 entries of the store
    int32_t reads, readsAtEnd, cellsStored;
};

class LevelTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        Level = {};
        Player = {};
        std::fill(Level.cells.begin(), Level.cells.end(), '?');
    }

    static LoadReport Load(const std::string& text) {
        WriteFile("Quorvel/lvl3.qlv", text);
        return LoadLevelQuietly("Quorvel/lvl3.qlv");
    }
};

void ExpectRecords(const Expected& e) {
    EXPECT_EQ(Level.width, e.width);
    EXPECT_EQ(Level.height, e.height);
    EXPECT_EQ(Player.x, e.x);
    EXPECT_EQ(Player.y, e.y);
    EXPECT_EQ(Player.angle, e.angle);
    EXPECT_EQ(Level.goalX, e.goalX);
    EXPECT_EQ(Level.goalY, e.goalY);
    EXPECT_EQ(Level.goalMinX, e.goalMinX);
    EXPECT_EQ(Level.goalMaxX, e.goalMaxX);
    EXPECT_EQ(Level.goalMinY, e.goalMinY);
    EXPECT_EQ(Level.goalMaxY, e.goalMaxY);
}

bool SameRecords(const LevelRecord& a, const PlayerRecord& p) {
    return a.width == Level.width && a.height == Level.height && a.cells == Level.cells && a.goalX == Level.goalX &&
           a.goalY == Level.goalY && a.goalMinX == Level.goalMinX && a.goalMaxX == Level.goalMaxX &&
           a.goalMinY == Level.goalMinY && a.goalMaxY == Level.goalMaxY && p.x == Player.x && p.y == Player.y &&
           p.angle == Player.angle;
}

TEST_F(LevelTest, LoadsAsTheFormattedReadsDo) {
    const std::string twoWideRows = Body({"X0", "0X", "XX", "00", "X0", "0X", "XX", "00", "OO", "xo"}, "\n");
    const std::string bigRows = Body(std::vector<std::string>(7, "OOOOOOO"), "\n");
    const LoadCase cases[] = {
        // 35 reads: the 30 body characters, then 5 repeats of the final LF.
        {"LF line ends", "", RING, RING_RECORDS, Cells(RING_CELLS), 35, 5, 25},
        // The last 6 reads repeat the final 'X': cells 25..30 of the extra rows.
        {"no final LF", "", RING.substr(0, RING.size() - 1), RING_RECORDS, Cells(RING_CELLS + "XXXXXX"), 35, 6, 31},
        {"CR LF line ends", "", RING_HEADER + Body(RING_ROWS, "\r\n"), RING_RECORDS, Cells(RING_CELLS), 35, 0, 25},
        // 2 x 12 reads cover the first 8 lines: rows 8 and 9 keep what was there.
        {"two wide, ten high", "", "2\n10\n90\n1\n2\n2\n10\n" + twoWideRows,
         {2, 13, 32, 96, 90, 96, 608, 64, 128, 576, 640}, Cells("X00XXX00X00XXX00"), 24, 0, 16},
        {"octal and hex header lines", "", "010\n0x10\n-0x1f\n0X3\n07\n011\n0xA\n",
         {8, 19, 160, 416, -31, 544, 608, 512, 576, 576, 640}, Cells(""), 144, 144, 0},
        {"blanks on one line", "", "5 5 0 2 2 4 4\n" + Body(RING_ROWS, "\n"), RING_RECORDS, Cells(RING_CELLS), 35, 5, 25},
        {"tabs and blank lines", "", "\n5\t5\n\n 0  2\r\n\n2 4 4" + Body(RING_ROWS, "\n"), RING_RECORDS,
         Cells(RING_CELLS), 35, 5, 25},
        {"a smaller maze after a larger one", "7\n7\n0\n2\n2\n6\n6\n" + bigRows, RING, RING_RECORDS,
         Cells(RING_CELLS + std::string(24, 'O')), 35, 5, 25},
        // A start in a wall, a goal far outside the grid (its box reaching the
        // 32-bit limits) and an odd start angle are used as they are.
        {"odd values used as they are", "", "5 5 -725 1 1 33554431 -33554431\n" + Body(RING_ROWS, "\n"),
         {5, 8, 32, 32, -725, 2147483552, -2147483616, 2147483520, 2147483584, INT32_MIN, -2147483584},
         Cells(RING_CELLS), 35, 5, 25},
        // Exactly the 2048 cells the store holds; an empty body stores nothing.
        {"a full store and no body", "", "32 61 0 1 1 1 1", {32, 64, 32, 32, 0, 32, 32, 0, 64, 0, 64}, Cells(""),
         32 * 63, 32 * 63, 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Level = {};
        Player = {};
        std::fill(Level.cells.begin(), Level.cells.end(), '?');
        if (!c.before.empty()) {
            ASSERT_EQ(Load(c.before).failure, LoadFailure::None);
        }
        const LoadReport report = Load(c.text);
        EXPECT_EQ(report.failure, LoadFailure::None);
        ExpectRecords(c.records);
        EXPECT_EQ(std::string(Level.cells.data(), 64), c.cells);
        EXPECT_EQ(report.reads, c.reads);
        EXPECT_EQ(report.readsAtEnd, c.readsAtEnd);
        EXPECT_EQ(report.cellsStored, c.cellsStored);
    }
}

// Only 'X', '0', 'x', 'o' and 'O' are kept; every other byte is a read that
// stores nothing, wherever the line breaks fall. 3 x (1 + 2) = 9 reads end
// at the 'O': the cells after it are never read.
TEST_F(LevelTest, TheBodyIsAStreamOfCellCharacters) {
    const LoadReport report = Load("3 1 0 1 1 1 1\nX0 x-\no\tO?XXXq0");
    EXPECT_EQ(report.failure, LoadFailure::None);
    EXPECT_EQ(report.reads, 9);
    EXPECT_EQ(std::string(Level.cells.data(), 8), "X0xoO???");
}

std::string StandardError(void (*run)(const char*), const char* fileName) {
    ::testing::internal::CaptureStderr();
    run(fileName);
    return ::testing::internal::GetCapturedStderr();
}

// A refused header leaves the records as they were and says why in one line
// on standard error, naming the field. A header that does not give all seven
// values is refused too: converting kept values again would move the start
// and the goal out of the maze.
TEST_F(LevelTest, RefusedLevelsChangeNothingAndSayWhy) {
    struct Refusal {
        std::string text;
        LoadFailure failure;
        const char* field;
    };
    const Refusal refusals[] = {
        {"0 5 0 2 2 4 4\n", LoadFailure::NotPositive, "header field 1, width"},
        {"5 -1 0 2 2 4 4\n", LoadFailure::NotPositive, "header field 2, height"},
        {"44 44 0 2 2 4 4\n", LoadFailure::TooLarge, "header field 2, height"},  // 44 x 47 = 2068 cells
        {"2048 1 0 2 2 4 4\n", LoadFailure::TooLarge, "header field 2, height"},
        {"5 2147483647 0 2 2 4 4\n", LoadFailure::TooLarge, "header field 2, height"},
        {"5 5 0 33554432 2 4 4\n", LoadFailure::OutOfRange, "header field 4, start column"},  // 64 x 33554432 is 2^31
        {"5 5 0 2 -33554432 4 4\n", LoadFailure::OutOfRange, "header field 5, start row"},
        {"5 5 0 2 2 4 -33554432\n", LoadFailure::OutOfRange, "header field 7, goal row"},  // the box's top 64n - 64
        {"5 5 99999999999 2 2 4 4\n", LoadFailure::OutOfRange, "header field 3, start angle"},
        {"5 0x100000000 0 2 2 4 4\n", LoadFailure::OutOfRange, "header field 2, height"},
        {"5\n5\n0\n2\nabc\n", LoadFailure::NotANumber, "header field 5, start row"},
        {"5\nzz\n", LoadFailure::NotANumber, "header field 2, height"},
        {"5 5 0 2 2 4\n", LoadFailure::NotANumber, "header field 7, goal row"},
        {"", LoadFailure::NotANumber, "header field 1, width"},
        {"\xEF\xBB\xBF" "5 5 0 2 2 4 4\n", LoadFailure::NotANumber, "header field 1, width"},
        {std::string("\0\x01\x02XX", 5), LoadFailure::NotANumber, "header field 1, width"},
    };
    ASSERT_EQ(Load(RING).failure, LoadFailure::None);
    const LevelRecord level = Level;
    const PlayerRecord player = Player;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.text);
        // Without a body too, so that nothing after the header can matter.
        for (const std::string& text : {r.text + Body(RING_ROWS, "\n"), r.text}) {
            WriteFile("Quorvel/lvl9.qlv", text);
            StartCapture();
            const std::string errors = StandardError(LoadLevel, "Quorvel/lvl9.qlv");
            EXPECT_EQ(StopCapture(), "");
            EXPECT_TRUE(SameRecords(level, player));
            EXPECT_EQ(errors, std::string("Quorvel/lvl9.qlv: ") + LoadFailureText(r.failure) + " (" + r.field + ")\n");
            EXPECT_EQ(errors.rfind("Quorvel/lvl9.qlv: refused: ", 0), 0u);
            EXPECT_EQ(LoadLevelQuietly("Quorvel/lvl9.qlv").failure, r.failure);
            EXPECT_TRUE(SameRecords(level, player));
        }
    }
}

// A file that does not open: the fixed message at the top left in white, in
// the current font, one line on standard error, and the records untouched.
// Only regular files are opened, so a FIFO cannot hold the game.
TEST_F(LevelTest, AFileThatDoesNotOpenDrawsItsMessage) {
    SetFontSize(MENU_FONT_SIZE);
    ASSERT_NE(currentFont, nullptr);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    DrawText(screen, "lvl1.qlv not found!", 0, 0, 255, 255, 255);
    std::vector<Uint32> expected;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) expected.push_back(PixelRgb(screen, x, y));
    }
    ASSERT_EQ(Load(RING).failure, LoadFailure::None);
    const LevelRecord level = Level;
    const PlayerRecord player = Player;

    ASSERT_EQ(mkfifo("Quorvel/lvl4.qlv", 0644), 0);
    ASSERT_EQ(mkdir("Quorvel/lvl5.qlv", 0755), 0);
    ASSERT_EQ(symlink("/dev/zero", "Quorvel/lvl6.qlv"), 0);
    const std::pair<const char*, const char*> files[] = {
        {"Quorvel/lvl17.qlv", "No such file or directory"},
        {"Quorvel/lvl4.qlv", "not a regular file"},
        {"Quorvel/lvl5.qlv", "not a regular file"},
        {"Quorvel/lvl6.qlv", "not a regular file"},
    };
    for (const auto& [file, why] : files) {
        SCOPED_TRACE(file);
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        const std::string errors = StandardError(LoadLevel, file);
        int differences = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) differences += PixelRgb(screen, x, y) != expected[y * 320 + x];
        }
        EXPECT_EQ(differences, 0);
        EXPECT_GT(CountNot(screen, 0, 0, 200, 30, 0x000000), 100);
        EXPECT_TRUE(SameRecords(level, player));
        EXPECT_EQ(errors, std::string(file) + ": cannot be opened (" + why + ")\n");
        const LoadReport load = LoadLevelQuietly(file);
        EXPECT_EQ(load.failure, LoadFailure::NotOpened);
        EXPECT_EQ(load.missing, std::string(why) == "No such file or directory");
    }
}

TEST_F(LevelTest, ASuccessfulLoadIsSilent) {
    WriteFile("Quorvel/lvl0.qlv", RING);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    StartCapture();
    EXPECT_EQ(StandardError(LoadLevel, "Quorvel/lvl0.qlv"), "");
    EXPECT_EQ(StopCapture(), "");
    EXPECT_TRUE(RectIs(screen, 0, 0, 320, 240, 0x000000));
    ExpectRecords(RING_RECORDS);
}

}  // namespace
