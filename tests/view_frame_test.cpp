// A frame of play: the view, the HUD panel, the stats read-out and the
// compass, checked on the real screen surface with the game's own pictures.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "base/pictures.h"
#include "base/screen.h"
#include "base/settings.h"
#include "base/text.h"
#include "maze/level.h"
#include "support/fixture.h"
#include "view/arrows.h"
#include "view/frame.h"
#include "view/raycast.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Turn from b to a in degrees, in -180..180.
double AngleBetween(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

// The pixels of a surface, 0xRRGGBB, row after row.
std::vector<Uint32> Snapshot(SDL_Surface* surface) {
    std::vector<Uint32> pixels;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) pixels.push_back(PixelRgb(surface, x, y));
    }
    return pixels;
}

// Pixels of the rectangle where the screen differs from the snapshot.
int Differences(const std::vector<Uint32>& expected, int x, int y, int w, int h) {
    int count = 0;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) count += PixelRgb(screen, i, j) != expected[j * 320 + i];
    }
    return count;
}

// Pixels of the 30 x 30 square at (0, 210) that differ from the top-left
// corner of picture.
int DifferencesFromPicture(SDL_Surface* picture) {
    int count = 0;
    for (int j = 0; j < 30; ++j) {
        for (int i = 0; i < 30; ++i) count += PixelRgb(screen, i, 210 + j) != PixelRgb(picture, i, j);
    }
    return count;
}

class FrameTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        WallColours = DEFAULT_WALL_COLOURS;
        SetFontSize(PLAY_FONT_SIZE);
        ASSERT_NE(currentFont, nullptr);
        for (int k = 1; k <= ARROW_COUNT; ++k) CopyFromGame("Quorvel/arrow" + std::to_string(k) + ".bmp");
        ASSERT_EQ(LoadPictures(), ARROW_COUNT);
        for (int k = 1; k <= ARROW_COUNT; ++k) {
            // A 32-bit copy to read the expected pixels from.
            arrowPixels[k - 1] = SDL_ConvertSurface(arrowImages[k - 1], screen->format, SDL_SWSURFACE);
            ASSERT_NE(arrowPixels[k - 1], nullptr);
        }
        // A 9 x 9 room walled all round, the player near a corner.
        Level = {};
        Level.width = 9;
        Level.height = 9;
        for (int j = 0; j < 9; ++j) {
            for (int i = 0; i < 9; ++i) Level.cells[i + 9 * j] = (i == 0 || j == 0 || i == 8 || j == 8) ? 'X' : '0';
        }
        Level.goalX = 480;
        Level.goalY = 96;
        Player = {96, 416, 150};  // the west wall close on the left: tall strips
        savedStats = showStats;
        savedCompass = showCompass;
    }

    void TearDown() override {
        for (SDL_Surface*& picture : arrowImages) {
            if (picture != nullptr) SDL_FreeSurface(picture);
            picture = nullptr;
        }
        for (SDL_Surface* picture : arrowPixels) {
            if (picture != nullptr) SDL_FreeSurface(picture);
        }
        showStats = savedStats;
        showCompass = savedCompass;
        VideoTest::TearDown();
    }

    // The screen as the view alone draws it.
    std::vector<Uint32> ViewAlone() {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 0, 255));
        DrawBackground(screen);
        DrawWalls(screen, Level.cells.data(), Level.width, Level.height, Player.x, Player.y, Player.angle,
                  WallColours);
        return Snapshot(screen);
    }

    // The panel as it should look: black, then the six texts in order, each
    // rendered here straight from the font library in white, 12 points.
    std::vector<Uint32> StatsPanel() {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        TTF_Font* font = TTF_OpenFont("Quorvel/arial.ttf", 12);
        EXPECT_NE(font, nullptr);
        const auto text = [font](const std::string& line, Sint16 x, Sint16 y) {
            SDL_Surface* rendered = TTF_RenderText_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 0});
            SDL_Rect at{x, y, 0, 0};
            SDL_BlitSurface(rendered, nullptr, screen, &at);
            SDL_FreeSurface(rendered);
        };
        text("X:", 32, 210);
        text(std::to_string(Player.x), 44, 210);
        text("Y:", 32, 223);
        text(std::to_string(Player.y), 44, 223);
        text("View:", 124, 210);
        text(std::to_string(Player.angle), 128, 223);
        TTF_CloseFont(font);
        return Snapshot(screen);
    }

    void DrawFrameOverJunk() {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 0, 255));
        DrawFrame(screen, Level, Player, WallColours);
    }

    // The picture index now in the arrow square, or -1 when none matches.
    int PictureShown() {
        for (int i = 0; i < ARROW_COUNT; ++i) {
            if (DifferencesFromPicture(arrowPixels[i]) == 0) return i;
        }
        return -1;
    }

    std::array<SDL_Surface*, ARROW_COUNT> arrowPixels{};
    uint8_t savedStats = 0;
    uint8_t savedCompass = 1;
};

// The HUD for each setting of its two flags. Stats on: the six texts at
// their fixed places ("View:" and the angle right of the widest position),
// and a start angle outside 0..359 is shown as it is. Compass
// on: a black panel with the arrow, which a start angle outside 0..359 still
// picks. Either on: the view above the panel is untouched; both off: the view
// fills the whole screen.
TEST_F(FrameTest, TheHudShowsWhatItsTwoFlagsSay) {
    struct Case {
        const char* name;
        uint8_t stats, compass;
        PlayerRecord player;
    };
    const Case cases[] = {
        {"both off", 0, 0, {96, 416, 150}},
        {"compass only", 0, 1, {96, 416, 150}},
        {"stats only", 1, 0, {96, 416, 60}},
        {"stats only, a wide negative x", 1, 0, {-12345, -7, 359}},
        {"stats only, a negative angle", 1, 0, {160, 160, -725}},
        {"stats only, an angle past 359", 1, 0, {160, 160, 400}},
        {"both on", 1, 1, {96, 416, 150}},
        {"both on, a negative angle", 1, 1, {96, 416, -725}},
        {"both on, an angle past 359", 1, 1, {96, 416, 400}},
        {"both on, the lowest angle", 1, 1, {96, 416, INT32_MIN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showStats = c.stats;
        showCompass = c.compass;
        Player = c.player;
        const std::vector<Uint32> view = ViewAlone();
        const std::vector<Uint32> panel = c.stats ? StatsPanel() : std::vector<Uint32>{};
        DrawFrameOverJunk();
        const bool hud = c.stats || c.compass;
        EXPECT_EQ(Differences(view, 0, 0, 320, hud ? 210 : 240), 0);
        if (!hud) {
            EXPECT_GT(CountNot(screen, 0, 210, 320, 30, 0x000000), 0);  // the wall view reaches the bottom lines
        }
        if (c.stats) {
            EXPECT_EQ(c.compass ? Differences(panel, 30, 210, 290, 30) : Differences(panel, 0, 210, 320, 30), 0);
            EXPECT_GT(CountNot(screen, 30, 210, 100, 30, 0x000000), 100);  // the texts are there
        } else if (c.compass) {
            EXPECT_TRUE(RectIs(screen, 30, 210, 290, 30, 0x000000));
        }
        if (c.compass) {
            EXPECT_GE(PictureShown(), 0);
        } else if (c.stats) {
            EXPECT_TRUE(RectIs(screen, 0, 210, 30, 30, 0x000000));
        }
    }
}

// The read-out never runs together: a position of one digit, of six (a maze
// one column wide and 2045 rows tall reaches y 130848), or of the widest a
// level file's start can give leaves every pixel of "View:" and the angle as
// they are; the widest angle leaves every pixel of the positions.
TEST_F(FrameTest, PositionsAndAngleNeverOverlap) {
    showStats = 1;
    showCompass = 0;
    const auto panelAfter = [this](int32_t x, int32_t y, int32_t angle) {
        Player = {x, y, angle};
        DrawFrameOverJunk();
        return Snapshot(screen);
    };
    const auto differing = [](const std::vector<Uint32>& a, const std::vector<Uint32>& b, int left, int right) {
        int count = 0;
        for (int j = 210; j < 240; ++j) {
            for (int i = left; i < right; ++i) count += a[j * 320 + i] != b[j * 320 + i];
        }
        return count;
    };
    const std::vector<Uint32> narrow = panelAfter(5, 5, 90);
    struct Case {
        int32_t x, y;
    };
    for (const Case& c : {Case{130848, 130848}, Case{-130848, -130848}, Case{-2147483616, -2147483616},
                          Case{2147483552, 2147483552}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const std::vector<Uint32> wide = panelAfter(c.x, c.y, 90);
        EXPECT_GT(differing(narrow, wide, 30, VIEW_LABEL_X), 50);  // the positions did change
        EXPECT_EQ(differing(narrow, wide, VIEW_LABEL_X, 320), 0);  // "View:" and the angle did not
    }
    const std::vector<Uint32> narrowAngle = panelAfter(-2147483616, -2147483616, 0);
    for (int32_t angle : {359, -725, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(angle);
        const std::vector<Uint32> wide = panelAfter(-2147483616, -2147483616, angle);
        EXPECT_GT(differing(narrowAngle, wide, VIEW_LABEL_X, 320), 10);
        EXPECT_EQ(differing(narrowAngle, wide, 0, VIEW_LABEL_X), 0);
    }
}

TEST_F(FrameTest, AMissingArrowPictureLeavesTheSquareBlack) {
    showStats = 0;
    showCompass = 1;
    for (SDL_Surface*& picture : arrowImages) {
        SDL_FreeSurface(picture);
        picture = nullptr;
    }
    DrawFrameOverJunk();
    EXPECT_TRUE(RectIs(screen, 0, 210, 320, 30, 0x000000));
}

// Picture file k is drawn pointing ArrowDegrees(k) clockwise from up: the
// broad head pulls the centre of the bright pixels that way.
TEST_F(FrameTest, EachArrowPicturePointsWhereItsNumberSays) {
    for (int k = 1; k <= ARROW_COUNT; ++k) {
        double sumX = 0;
        double sumY = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                const double u = x + 0.5 - 15.0;
                const double v = y + 0.5 - 15.0;
                const double r = std::hypot(u, v);
                if (r < 3.0 || r > 13.0) continue;
                const double brightness = PixelRgb(arrowPixels[k - 1], x, y) >> 16;
                sumX += brightness * u;
                sumY += brightness * v;
            }
        }
        const double pointing = std::atan2(sumX, -sumY) * 180.0 / PI;
        EXPECT_LT(std::fabs(AngleBetween(pointing, ArrowDegrees(k))), 3.0) << "arrow" << k;
    }
}

// What the player sees: goals straight ahead, to the right, behind and to
// the left, at several view angles. The arrow shown points within one
// picture of the true direction, plus one more where the sum is truncated
// toward zero from below 0.
TEST_F(FrameTest, TheArrowPointsTowardTheGoal) {
    showCompass = 1;
    struct Side {
        const char* name;
        double clockwise;  // from straight ahead
    };
    const Side sides[] = {{"ahead", 0}, {"right", 90}, {"behind", 180}, {"left", 270}};
    for (int32_t angle : {0, 37, 90, 181, 300}) {
        for (const Side& side : sides) {
            SCOPED_TRACE(std::string(side.name) + " at view angle " + std::to_string(angle));
            // The goal lies at the angle turned clockwise, i.e. to smaller angles.
            const double toward = (angle - side.clockwise) * PI / 180.0;
            Player = {1000, 1000, angle};
            Level.goalX = 1000 + static_cast<int32_t>(std::lround(640 * std::cos(toward)));
            Level.goalY = 1000 - static_cast<int32_t>(std::lround(640 * std::sin(toward)));
            SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
            DrawCompass(screen, Level, Player);
            const int shown = PictureShown();
            ASSERT_GE(shown, 0);
            EXPECT_EQ(shown, CompassPicture(CompassSector(1000, 1000, Level.goalX, Level.goalY), angle));
            EXPECT_LE(std::fabs(AngleBetween(ArrowDegrees(shown + 1), side.clockwise)), 45.0);
        }
    }
}

// Looking along an axis (as every level starts and as corridors run), a goal
// dead ahead, right, behind or left gets the arrow pointing exactly that way.
TEST(Compass, AlongAnAxisTheArrowIsExact) {
    struct Side {
        int32_t dx, dy;  // the goal's direction when looking toward row 0 (angle 90)
        double clockwise;
    };
    const Side sides[] = {{0, -1, 0}, {1, 0, 90}, {0, 1, 180}, {-1, 0, 270}};
    for (int32_t angle : {0, 90, 180, 270}) {
        for (const Side& side : sides) {
            // Turn the goal's direction with the view: quarter turns to the left.
            int32_t dx = side.dx;
            int32_t dy = side.dy;
            const int turns = ((angle - 90) / 90 + 4) % 4;
            for (int turn = 0; turn < turns; ++turn) {
                const int32_t turned = dy;
                dy = -dx;
                dx = turned;
            }
            const int32_t index = CompassPicture(CompassSector(0, 0, 640 * dx, 640 * dy), angle);
            EXPECT_EQ(AngleBetween(ArrowDegrees(index + 1), side.clockwise), 0.0)
                << "view " << angle << ", goal " << side.clockwise << " degrees clockwise of ahead";
        }
    }
}

// Over every view angle and goal direction: the arrow is never more than two
// pictures off, and on average it points true (no turn or mirror).
TEST(Compass, ArrowFollowsTheGoalAtEveryViewAngle) {
    double worst = 0;
    double total = 0;
    int count = 0;
    for (int32_t angle = 0; angle < 360; ++angle) {
        for (int tenth = 0; tenth < 3600; tenth += 25) {
            const double clockwise = tenth / 10.0;
            const double toward = (angle - clockwise) * PI / 180.0;
            const int32_t goalX = static_cast<int32_t>(std::lround(1000 * std::cos(toward)));
            const int32_t goalY = -static_cast<int32_t>(std::lround(1000 * std::sin(toward)));
            const int32_t index = CompassPicture(CompassSector(0, 0, goalX, goalY), angle);
            const double error = AngleBetween(ArrowDegrees(index + 1), clockwise);
            worst = std::fmax(worst, std::fabs(error));
            total += error;
            ++count;
        }
    }
    EXPECT_LE(worst, 45.0);
    EXPECT_LT(std::fabs(total / count), 3.0);
}

// Around the player clockwise on the map from straight toward row 0, the
// sectors run 1..16, each one arc, split where one axis distance is half the
// other and where they are equal (26.6, 45 and 63.4 degrees into each quarter).
TEST(Compass, SectorsRiseClockwiseFromRowZero) {
    // Straight toward row 0 ends the last sector; the circle starts just past it.
    EXPECT_EQ(CompassSector(5000, 5000, 5000, 0), 16);
    int previous = 0;
    for (int tenth = 1; tenth <= 3600; ++tenth) {
        const double bearing = tenth / 10.0 * PI / 180.0;  // clockwise from -y
        const int32_t dx = static_cast<int32_t>(std::lround(100000 * std::sin(bearing)));
        const int32_t dy = -static_cast<int32_t>(std::lround(100000 * std::cos(bearing)));
        const int sector = CompassSector(5000, 5000, 5000 + dx, 5000 + dy);
        ASSERT_TRUE(sector == previous || sector == previous + 1) << tenth / 10.0 << " degrees: " << sector;
        if (sector != previous) {
            const double quarterStart = 90.0 * ((sector - 1) / 4);
            const double splits[] = {0.0, 26.565, 45.0, 63.435};
            EXPECT_NEAR(tenth / 10.0, quarterStart + splits[(sector - 1) % 4], 0.15) << sector;
        }
        previous = sector;
    }
    EXPECT_EQ(previous, 16);
}

TEST(Compass, SectorBoundariesAndExtremes) {
    struct Case {
        int32_t dx, dy, sector;
    };
    const Case cases[] = {
        {1, -100, 1},   {49, -100, 1},  {50, -100, 2},  {99, -100, 2},   {100, -100, 3},
        {100, -51, 3},  {100, -50, 4},  {100, 1, 5},    {-1, 100, 9},    {-100, -1, 13},
        {-100, -100, 15}, {-1, -100, 16}, {0, 0, 1},
        // On an axis: the last sector of the quarter that ends there.
        {0, -100, 16},  {100, 0, 4},    {0, 100, 8},    {-100, 0, 12},
        // Halves truncate toward zero: 1 is neither below nor above 3 / 2 = 1.
        {1, -3, 2}, {3, -1, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(CompassSector(0, 0, c.dx, c.dy), c.sector) << c.dx << ", " << c.dy;
    // Differences beyond 32 bits.
    EXPECT_EQ(CompassSector(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), 7);
    EXPECT_EQ(CompassSector(INT32_MAX, 0, INT32_MIN, 0), 12);
}

TEST(Compass, PictureIndexTruncatesTowardZeroAndWraps) {
    struct Case {
        int32_t sector, angle, index;
    };
    const Case cases[] = {
        {1, 60, 1},    // sum -1/3 truncates to 0, not down to -1
        {15, 90, 0},  {16, 90, 1},  {1, 90, 2},
        {2, 0, 15},   // whole -2
        {3, 0, 0},    // whole -1
        {1, -10, 14},  // whole -3.44 -> -3
        {8, 270, 1},  // whole 16
    };
    for (const Case& c : cases) EXPECT_EQ(CompassPicture(c.sector, c.angle), c.index) << c.sector << ", " << c.angle;
    for (int32_t angle : {INT32_MIN, -725, 400, 100000, INT32_MAX}) {
        for (int32_t sector = 1; sector <= 16; ++sector) {
            const int32_t index = CompassPicture(sector, angle);
            EXPECT_GE(index, 0);
            EXPECT_LE(index, 15);
        }
    }
}

}  // namespace
