// The wall view: sky and floor, the sixty columns, the two grid walks and the
// square root, checked on the real 32-bit screen surface.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/screen.h"
#include "base/settings.h"
#include "maze/level.h"
#include "support/fixture.h"
#include "view/angles.h"
#include "view/raycast.h"

namespace {

constexpr Uint32 SKY = 0x0149FF;
constexpr Uint32 FLOOR = 0x000000;
constexpr Uint32 WALL1 = 0x6C0002;  // 108, 0, 2
constexpr Uint32 WALL2 = 0xB90003;  // 185, 0, 3
constexpr Uint32 UNTOUCHED = 0xFF00FF;

struct TestMaze {
    std::array<char, MAX_CELLS> cells{};
    int32_t width = 0;
    int32_t height = 0;
};

TestMaze MakeMaze(std::initializer_list<std::string> rows) {
    TestMaze maze;
    maze.width = static_cast<int32_t>(rows.begin()->size());
    for (const std::string& row : rows) {
        std::memcpy(maze.cells.data() + maze.width * maze.height, row.data(), row.size());
        ++maze.height;
    }
    return maze;
}

// A room of width x height cells walled all round and open inside.
TestMaze MakeRoom(int32_t width, int32_t height) {
    TestMaze maze;
    maze.width = width;
    maze.height = height;
    for (int32_t j = 0; j < height; ++j) {
        for (int32_t i = 0; i < width; ++i) {
            bool border = i == 0 || j == 0 || i == width - 1 || j == height - 1;
            maze.cells[i + width * j] = border ? 'X' : '0';
        }
    }
    return maze;
}

// 5 x 5, walled all round. Inside, every floor character the loader keeps and
// a zero byte: none of them stops a ray.
TestMaze Ring() {
    TestMaze maze = MakeMaze({"XXXXX", "X0xoX", "XO00X", "Xo0xX", "XXXXX"});
    maze.cells[2 + 5 * 2] = '\0';  // the player's own cell
    maze.cells[3 + 5 * 2] = 'O';   // straight ahead at angle 0
    return maze;
}

// What one pixel column shows: the background with at most one run of a
// single other colour (the wall strip), clipped to the screen.
struct Strip {
    bool wellFormed = true;
    int top = -1;  // -1 when the column shows only the background
    int height = 0;
    Uint32 colour = 0;
};

Uint32 Background(int y) {
    return y < 120 ? SKY : FLOOR;
}

Strip StripAt(SDL_Surface* surface, int x) {
    Strip strip;
    for (int y = 0; y < 240; ++y) {
        Uint32 pixel = PixelRgb(surface, x, y);
        bool inRun = strip.top >= 0 && y == strip.top + strip.height && pixel == strip.colour;
        if (inRun) {
            ++strip.height;
        } else if (pixel != Background(y)) {
            if (strip.top >= 0) strip.wellFormed = false;
            strip.top = y;
            strip.height = 1;
            strip.colour = pixel;
        }
    }
    return strip;
}

// The strip of the 6-pixel column whose left edge is x (fewer pixels at the
// right edge of the screen); fails when the pixel columns differ.
Strip ColumnAt(SDL_Surface* surface, int x) {
    Strip strip = StripAt(surface, x);
    for (int i = x + 1; i < x + 6 && i < surface->w; ++i) {
        Strip other = StripAt(surface, i);
        if (other.top != strip.top || other.height != strip.height || other.colour != strip.colour) {
            ADD_FAILURE() << "pixel column " << i << " differs from column " << x;
        }
    }
    return strip;
}

class RayCasterTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        WallColours = DEFAULT_WALL_COLOURS;
    }

    // A frame of the view alone, over a screen that shows what was not drawn.
    void DrawView(const TestMaze& maze, int32_t x, int32_t y, int32_t angle) {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 0, 255));
        DrawBackground(screen);
        DrawWalls(screen, maze.cells.data(), maze.width, maze.height, x, y, angle, WallColours);
    }
};

TEST_F(RayCasterTest, BackgroundIsSkyOverBlackFloor) {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 0, 255));
    DrawBackground(screen);
    EXPECT_TRUE(RectIs(screen, 0, 0, 320, 120, SKY));
    EXPECT_TRUE(RectIs(screen, 0, 120, 320, 120, FLOOR));
}

// From the centre of the 5 x 5 ring every column sees the one wall it faces,
// nearly flat after the fisheye correction: corrected distances 94..97.
TEST_F(RayCasterTest, RingFromItsCentreAtTheFourAxisAngles) {
    struct Case {
        int32_t angle;
        Uint32 colour;
        SDL_Rect centre;       // the column of the view direction, x 180..185
        int shortest, tallest;  // strip heights over all the columns
    };
    const Case cases[] = {
        {0, WALL2, {180, 28, 6, 184}, 184, 186},    // east face, met at x 256
        {90, WALL1, {180, 29, 6, 182}, 182, 184},   // north face, sampled at y 63: 97 away
        {180, WALL2, {180, 29, 6, 182}, 182, 184},  // west face, sampled at x 63: 97 away
        {270, WALL1, {180, 28, 6, 184}, 184, 186},  // south face, met at y 256
    };
    const TestMaze ring = Ring();
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle));
        DrawView(ring, 160, 160, c.angle);
        for (int x = 0; x < 320; x += 6) {
            SCOPED_TRACE("column at x " + std::to_string(x));
            Strip strip = ColumnAt(screen, x);
            ASSERT_TRUE(strip.wellFormed);
            EXPECT_EQ(strip.colour, c.colour);
            EXPECT_EQ(strip.top + strip.height / 2, 120);  // centred on the horizon
            EXPECT_EQ(strip.height % 2, 0);
            EXPECT_GE(strip.height, c.shortest);
            EXPECT_LE(strip.height, c.tallest);
        }
        EXPECT_TRUE(RectIs(screen, c.centre.x, c.centre.y, c.centre.w, c.centre.h, c.colour));
        EXPECT_EQ(PixelRgb(screen, 180, c.centre.y - 1), SKY);
        EXPECT_EQ(PixelRgb(screen, 180, c.centre.y + c.centre.h), FLOOR);
    }
}

// Column 53 (x 318..323) shows its first two pixels; columns 54..59 lie past
// the surface. On a surface whose rows have room beyond its width, nothing
// is written there.
TEST_F(RayCasterTest, ColumnsPastTheRightEdgeAreClipped) {
    DrawView(Ring(), 160, 160, 0);
    Strip last = ColumnAt(screen, 318);
    EXPECT_TRUE(last.wellFormed);
    EXPECT_EQ(last.colour, WALL2);
    EXPECT_EQ(last.height, 184);

    constexpr int ROOM = 360;
    std::vector<Uint32> pixels(ROOM * 240, 0x12345678);
    SDL_Surface* narrow = SDL_CreateRGBSurfaceFrom(pixels.data(), 320, 240, 32, ROOM * 4, screen->format->Rmask,
                                                   screen->format->Gmask, screen->format->Bmask, 0);
    ASSERT_NE(narrow, nullptr);
    const TestMaze ring = Ring();
    DrawWalls(narrow, ring.cells.data(), ring.width, ring.height, 160, 160, 0, WallColours);
    int beyond = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 320; x < ROOM; ++x) beyond += pixels[y * ROOM + x] != 0x12345678;
    }
    EXPECT_EQ(beyond, 0);
    EXPECT_NE(pixels[120 * ROOM + 319], 0x12345678u);
    SDL_FreeSurface(narrow);
}

// A walk that leaves the maze reports RAY_MISS, a wall 806 units away, and
// that beats any farther wall; a tie (both walks missing) is wall 1.
TEST_F(RayCasterTest, MissedRaysDrawAWallAt806) {
    // 20 x 3: the end wall is 1120 units ahead; the three middle rays cross
    // no row boundary inside the maze.
    DrawView(MakeRoom(20, 3), 96, 96, 0);
    for (int x : {174, 180, 186}) {
        Strip strip = ColumnAt(screen, x);
        EXPECT_TRUE(strip.wellFormed);
        EXPECT_EQ(strip.colour, WALL1) << x;
        EXPECT_EQ(strip.top, 110) << x;
        EXPECT_EQ(strip.height, 20) << x;
    }
    // Their neighbours meet the side walls farther than 806 units: lower strips.
    EXPECT_LT(ColumnAt(screen, 168).height, 20);
    EXPECT_LT(ColumnAt(screen, 192).height, 20);

    // The ring with an opening in its east wall: the view straight through it
    // misses on both walks.
    TestMaze open = Ring();
    open.cells[4 + 5 * 2] = '0';
    DrawView(open, 160, 160, 0);
    EXPECT_TRUE(RectIs(screen, 180, 110, 6, 20, WALL1));
    EXPECT_EQ(PixelRgb(screen, 180, 109), SKY);
    EXPECT_EQ(PixelRgb(screen, 180, 130), FLOOR);
}

// Pressed against the face looked at (a step west or north stops at x = 64i
// or y = 64j exactly): every ray meets the face at d = 1, which the
// correction makes 0 off the centre ray. The face still fills the whole
// screen, in the colour of its orientation.
TEST_F(RayCasterTest, AFaceTouchedFillsTheView) {
    struct Case {
        int32_t x, y, angle;
        Uint32 colour;
    };
    const Case cases[] = {
        {64, 160, 180, WALL2},   // west face
        {160, 64, 90, WALL1},    // north face
        {255, 160, 0, WALL2},    // east face, one unit short of it
        {160, 255, 270, WALL1},  // south face
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + " at " + std::to_string(c.angle));
        DrawView(Ring(), c.x, c.y, c.angle);
        EXPECT_EQ(CountNot(screen, 0, 0, 320, 240, c.colour), 0);
    }
}

// The strip of the centre ray for a wall straight ahead at distance D: the
// half-height is 8832 / D, centred on line 120 and clipped to the screen.
TEST_F(RayCasterTest, StripHeightFallsWithDistance) {
    struct Case {
        int32_t distance;
        int top, height;
    };
    const Case cases[] = {
        {1, 0, 240}, {64, 0, 240}, {73, 0, 240}, {74, 1, 238}, {96, 28, 184}, {200, 76, 88}, {806, 110, 20},
    };
    const TestMaze room = MakeRoom(16, 3);  // the east face at x = 960
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance));
        DrawView(room, 960 - c.distance, 96, 0);
        const Strip strip = ColumnAt(screen, 180);
        EXPECT_TRUE(strip.wellFormed);
        EXPECT_EQ(strip.colour, WALL2);
        EXPECT_EQ(strip.top, c.top);
        EXPECT_EQ(strip.height, c.height);
    }
}

// In a long room the ray of offset 0 meets the far wall 9189 units away after
// correction: past 8000, so its column is left to the background.
TEST_F(RayCasterTest, WallsBeyond8000AreNotDrawn) {
    DrawView(MakeRoom(200, 10), 96, 544, 3);
    Strip far = ColumnAt(screen, 180);
    EXPECT_TRUE(far.wellFormed);
    EXPECT_EQ(far.top, -1);
    EXPECT_EQ(ColumnAt(screen, 174).height, 2);  // 6891 away
    EXPECT_EQ(ColumnAt(screen, 186).height, 20);
}

TEST_F(RayCasterTest, OnlyTheLowEightBitsOfEachColourAreUsed) {
    WallColours = {256, 300, -1, 511, 1024, 65};
    const TestMaze ring = Ring();
    DrawView(ring, 160, 160, 90);
    EXPECT_TRUE(RectIs(screen, 180, 29, 6, 182, 0x002CFF));
    DrawView(ring, 160, 160, 0);
    EXPECT_TRUE(RectIs(screen, 180, 28, 6, 184, 0xFF0041));
}

// An eye far outside the maze (a level's start may lie anywhere in 32 bits):
// every walk starts outside and misses, so every column is the wall-1 strip
// of a miss, 20 to 24 pixels high.
TEST_F(RayCasterTest, AnEyeFarOutsideTheMazeSeesOnlyMisses) {
    struct Eye {
        int32_t x, y;
    };
    const Eye eyes[] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {2147483552, 96}, {96, -2147483616}};
    for (const Eye& eye : eyes) {
        for (int32_t angle : {0, 45, 180, 300}) {
            SCOPED_TRACE(std::to_string(eye.x) + ", " + std::to_string(eye.y) + " at " + std::to_string(angle));
            DrawView(Ring(), eye.x, eye.y, angle);
            for (int x = 0; x < 320; x += 6) {
                Strip strip = ColumnAt(screen, x);
                EXPECT_EQ(strip.colour, WALL1);
                EXPECT_GE(strip.height, 20);
                EXPECT_LE(strip.height, 24);
            }
        }
    }
}

TEST(RaySteps, TruncatedTowardZeroWithFixedAxisValues) {
    struct Case {
        int32_t angle, perColumn, perRow;
    };
    const Case cases[] = {
        {0, 0, 64},    {90, -64, 0},  {180, 0, -64},  {270, 64, 0},    {1, 1, 3678},
        {30, 36, 110}, {45, 64, 64},  {60, 110, 36},  {120, -110, -36}, {330, -36, -110},
        {89, 3678, 1}, {181, 1, 3678}, {359, -1, -3678},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepPerColumn(c.angle), c.perColumn) << c.angle;
        EXPECT_EQ(StepPerRow(c.angle), c.perRow) << c.angle;
    }
}

TEST(RayWalks, AxisAnglesLeaveOneWalkToTheOther) {
    const TestMaze ring = Ring();
    const char* cells = ring.cells.data();
    // East: the column walk meets x 256; the row walk runs parallel and misses.
    EXPECT_EQ(CastRayHorizontal(cells, 5, 5, 0, 160, 160, 1, 0), 96 * 96);
    EXPECT_EQ(CastRayVertical(cells, 5, 5, 64, 160, 160, 1, 0), RAY_MISS);
    // West: the walk samples x 63, one unit inside the wall.
    EXPECT_EQ(CastRayHorizontal(cells, 5, 5, 0, 160, 160, 2, 180), 97 * 97);
    EXPECT_EQ(CastRayVertical(cells, 5, 5, -64, 160, 160, 2, 180), RAY_MISS);
    // North and south: the other way round.
    EXPECT_EQ(CastRayHorizontal(cells, 5, 5, -64, 160, 160, 1, 90), RAY_MISS);
    EXPECT_EQ(CastRayVertical(cells, 5, 5, 0, 160, 160, 1, 90), 97 * 97);
    EXPECT_EQ(CastRayHorizontal(cells, 5, 5, 64, 160, 160, 3, 270), RAY_MISS);
    EXPECT_EQ(CastRayVertical(cells, 5, 5, 0, 160, 160, 3, 270), 96 * 96);
    // 45 degrees: the column walk meets (256, 64), the row walk (257, 63).
    EXPECT_EQ(CastRayHorizontal(cells, 5, 5, 64, 160, 160, 1, 45), 96 * 96 * 2);
    EXPECT_EQ(CastRayVertical(cells, 5, 5, 64, 160, 160, 1, 45), 97 * 97 * 2);
}

TEST(RayWalks, TraceStopsAtTheFirstWallOrTheEdge) {
    const TestMaze ring = Ring();
    const char* cells = ring.cells.data();
    // Starting inside a wall cell: the start itself is the answer.
    EXPECT_EQ(TraceRay(cells, 5, 5, 0, 0, 64, 0, 10, 20), 10 * 10 + 20 * 20);
    // Starting outside, on any side: a miss before any cell is read.
    EXPECT_EQ(TraceRay(cells, 5, 5, 0, 0, 64, 0, -1, 100), RAY_MISS);
    EXPECT_EQ(TraceRay(cells, 5, 5, 0, 0, 64, 0, 320, 100), RAY_MISS);
    EXPECT_EQ(TraceRay(cells, 5, 5, 0, 0, 0, 64, 100, 65000), RAY_MISS);
    // Through the opening of the ring and out.
    TestMaze open = Ring();
    open.cells[4 + 5 * 2] = '0';
    EXPECT_EQ(TraceRay(open.cells.data(), 5, 5, 160, 160, 64, 0, 192, 160), RAY_MISS);
    // A player far outside the maze: a distance beyond 32 bits is kept safe.
    EXPECT_EQ(TraceRay(cells, 5, 5, INT32_MIN, INT32_MIN, 64, 0, 0, 0), INT32_MAX);
}

// The truncated root at every perfect square and on both sides of it.
TEST(IntegerSquareRoot, ExactForEveryThirtyTwoBitValue) {
    EXPECT_EQ(IntegerSquareRoot(0), 0);
    for (int64_t k = 1; k <= 46340; ++k) {
        const int32_t square = static_cast<int32_t>(k * k);
        ASSERT_EQ(IntegerSquareRoot(square), k);
        ASSERT_EQ(IntegerSquareRoot(square - 1), k - 1);
        ASSERT_EQ(IntegerSquareRoot(square + 1), k);
    }
    EXPECT_EQ(IntegerSquareRoot(INT32_MAX), 46340);  // 46341 squared passes 2^31
    EXPECT_EQ(IntegerSquareRoot(RAY_MISS), 806);
}

}  // namespace
