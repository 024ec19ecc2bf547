// Every shipped maze, loaded with the game's own loader: it fits the store,
// is read whole, is walled all round, and its goal can be reached from its
// start, a fair walk away, with the start facing an open way.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "maze/level.h"

namespace {

// Parameters run from 0 to 24, so lvl0.qlv to lvl24.qlv are tested; a maze added after them is
// covered once this is raised.
constexpr int SHIPPED_LEVELS = 25;

// Binary mode keeps carriage returns as they are, which the line-end check needs. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShippedLevelTest : public ::testing::TestWithParam<int> {
protected:
    std::string SourcePath() const {
        return std::string(QUORVEL_SOURCE_DIR) + "/data/levels/lvl" + std::to_string(GetParam()) + ".qlv";
    }
};

// Reads the maze loaded last, stored row after row: at width 5, column 2 of row 1 is cell 2 + 5 *
// 1 = 7. The index is not checked here, so callers keep column and row in range.
bool IsWall(int32_t column, int32_t row) {
    return Level.cells[static_cast<size_t>(column + Level.width * row)] == 'X';
}

TEST_P(ShippedLevelTest, IsWholeWalledAndSolvable) {
    const std::string path = SourcePath();
    const std::string text = ReadAll(path);
    ASSERT_FALSE(text.empty()) << path << " is missing";
    EXPECT_EQ(text.find('\r'), std::string::npos) << "LF line ends only";

    // Stale cells from an earlier load must not hide a short body.
    Level.cells.fill('\0');
    // The checks below, and IsWall, read what this load leaves in the globals Level and Player.
    const LoadReport report = LoadLevelQuietly(path.c_str());
    ASSERT_EQ(report.failure, LoadFailure::None) << LoadFailureText(report.failure);
    ASSERT_EQ(report.headerFieldsRead, 7);
    const int32_t width = Level.width;
    // Level.height is three more than the rows of the body: 43 rows go with a height of 46.
    const int32_t rows = Level.height - 3;
    // Counts the full height, so it asks for more room than the body takes: 43 * 46 = 1978 cells
    // for 43 rows of 43, not 1849.
    ASSERT_LE(width * Level.height, MAX_CELLS);
    ASSERT_GE(LevelMaxReadHeight(width), rows) << "the loader would not reach the last rows";
    ASSERT_EQ(report.cellsStored, width * rows) << "every cell of the body is read, and no more";

    for (int32_t i = 0; i < width; ++i) {
        EXPECT_TRUE(IsWall(i, 0)) << "top border, column " << i;
        EXPECT_TRUE(IsWall(i, rows - 1)) << "bottom border, column " << i;
    }
    for (int32_t j = 0; j < rows; ++j) {
        EXPECT_TRUE(IsWall(0, j)) << "left border, row " << j;
        EXPECT_TRUE(IsWall(width - 1, j)) << "right border, row " << j;
    }

    const int32_t startColumn = Player.x / CELL_SIZE;
    const int32_t startRow = Player.y / CELL_SIZE;
    const int32_t goalColumn = Level.goalX / CELL_SIZE;
    const int32_t goalRow = Level.goalY / CELL_SIZE;
    // The raw positions are tested too, because division rounds towards zero: a position of -1
    // would pass as column 0.
    ASSERT_TRUE(Player.x > 0 && startColumn < width && Player.y > 0 && startRow < rows);
    ASSERT_TRUE(Level.goalX > 0 && goalColumn < width && Level.goalY > 0 && goalRow < rows);
    ASSERT_FALSE(IsWall(startColumn, startRow)) << "start in a wall";
    ASSERT_FALSE(IsWall(goalColumn, goalRow)) << "goal in a wall";

    // The start angle can be reached by 2-degree turns and looks along an
    // axis into an open cell.
    EXPECT_TRUE(Player.angle >= 0 && Player.angle < 360 && Player.angle % 2 == 0) << Player.angle;
    int32_t dx = 0, dy = 0;
    // Rows grow downwards, so angle 90 looks to a lower row. The default leaves both steps at 0,
    // and the check below then looks at the start cell itself, already known to be open.
    switch (Player.angle) {
        case 0: dx = 1; break;
        case 90: dy = -1; break;
        case 180: dx = -1; break;
        case 270: dy = 1; break;
        default: ADD_FAILURE() << "start angle " << Player.angle << " is not along an axis";
    }
    EXPECT_FALSE(IsWall(startColumn + dx, startRow + dy)) << "the start faces a wall";

    // Shortest walk from start to goal through open cells, 4-neighbour moves.
    std::vector<int32_t> distance(static_cast<size_t>(width * rows), -1);
    std::deque<std::pair<int32_t, int32_t>> queue{{startColumn, startRow}};
    distance[static_cast<size_t>(startColumn + width * startRow)] = 0;
    while (!queue.empty()) {
        // Copies the pair, so i and j stay valid after pop_front.
        auto [i, j] = queue.front();
        queue.pop_front();
        const int32_t here = distance[static_cast<size_t>(i + width * j)];
        const int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const int32_t ni = i + step[0], nj = j + step[1];
            // The bounds come first, so IsWall is not asked about a cell outside the body. The
            // border checks above are EXPECTs, so the walk may run on a maze with a gap in its
            // wall.
            if (ni < 0 || ni >= width || nj < 0 || nj >= rows || IsWall(ni, nj)) continue;
            int32_t& there = distance[static_cast<size_t>(ni + width * nj)];
            // Cells leave the queue in order of distance, so the first visit is by a shortest way
            // and each cell is queued at most once.
            if (there < 0) {
                there = here + 1;
                queue.push_back({ni, nj});
            }
        }
    }
    const int32_t walk = distance[static_cast<size_t>(goalColumn + width * goalRow)];
    ASSERT_GE(walk, 0) << "the goal cannot be reached from the start";
    // Integer division: a 10 x 7 maze asks for at least 8 steps.
    EXPECT_GE(walk, (width + rows) / 2) << "start and goal too close for a " << width << " x " << rows << " maze";
}

TEST_P(ShippedLevelTest, IsInTheGameFolderAsShipped) {
    const std::string built = std::string(QUORVEL_GAME_DIR) + "/Quorvel/lvl" + std::to_string(GetParam()) + ".qlv";
    EXPECT_EQ(ReadAll(built), ReadAll(SourcePath())) << built;
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest, ::testing::Range(0, SHIPPED_LEVELS));

TEST(ShippedLevels, RangeFromSmallToTheLargestThatFits) {
    int32_t smallest = MAX_CELLS, largest = 0;
    for (int n = 0; n < SHIPPED_LEVELS; ++n) {
        std::string path = std::string(QUORVEL_SOURCE_DIR) + "/data/levels/lvl" + std::to_string(n) + ".qlv";
        LoadReport report = LoadLevelQuietly(path.c_str());
        ASSERT_EQ(report.failure, LoadFailure::None) << path;
        // Taken before the next load replaces Level.
        const int32_t cells = Level.width * (Level.height - 3);
        smallest = std::min(smallest, cells);
        largest = std::max(largest, cells);
    }
    // Borders count: the smallest body has at most as many cells as a 10 x 10 maze.
    EXPECT_LE(smallest, 100);
    EXPECT_GE(largest, 43 * 43);
}

}  // namespace
