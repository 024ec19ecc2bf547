// The sine table, the two lookups and angle wrapping.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "view/angles.h"

namespace {

constexpr double PI = 3.14159265358979323846;

TEST(SineTable, IsTheQuarterWaveRoundedDown) {
    for (int i = 0; i <= 90; ++i) {
        EXPECT_EQ(SINE_TABLE[i], static_cast<int>(std::floor(16384.0 * std::sin(i * PI / 180.0)))) << i;
        if (i > 0) {
            EXPECT_LT(SINE_TABLE[i - 1], SINE_TABLE[i]) << i;
        }
    }
    // The rows where rounding down and the double evaluation show.
    EXPECT_EQ(SINE_TABLE[1], 285);
    EXPECT_EQ(SINE_TABLE[2], 571);
    EXPECT_EQ(SINE_TABLE[30], 8191);
    EXPECT_EQ(SINE_TABLE[45], 11585);
    EXPECT_EQ(SINE_TABLE[60], 14188);
    EXPECT_EQ(SINE_TABLE[89], 16381);
    EXPECT_EQ(SINE_TABLE[90], 16384);
}

TEST(SinCos, KnownValues) {
    struct Case {
        int32_t angle, sine, cosine;
    };
    const Case cases[] = {
        {0, 0, 16384},      {1, 285, 16381},      {30, 8191, 14188},  {60, 14188, 8191},
        {90, 16384, 0},     {135, 11585, -11585}, {180, 0, -16384},   {270, -16384, 0},
        {300, -14188, 8191}, {359, -285, 16381},  {360, 0, 16384},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SinQ14(c.angle), c.sine) << c.angle;
        EXPECT_EQ(CosQ14(c.angle), c.cosine) << c.angle;
    }
}

TEST(SinCos, SymmetriesOverTheWholeCircle) {
    for (int32_t a = 0; a <= 360; ++a) {
        EXPECT_EQ(SinQ14(360 - a), -SinQ14(a)) << a;
        EXPECT_EQ(CosQ14(360 - a), CosQ14(a)) << a;
        if (a <= 180) {
            EXPECT_EQ(SinQ14(180 - a), SinQ14(a)) << a;
        }
        // Cosine is the sine a quarter turn on, read from the same table.
        EXPECT_EQ(CosQ14(a), SinQ14((a + 90) % 360)) << a;
    }
}

// A level's start angle may lie anywhere; it is reduced into 0..359 first.
TEST(SinCos, AnglesOutsideTheCircleAreReducedFirst) {
    const int32_t angles[] = {-1, -90, -359, -360, -361, 361, 450, 719, 720, 100000, -100000};
    for (int32_t a : angles) {
        int32_t reduced = ((a % 360) + 360) % 360;
        EXPECT_EQ(SinQ14(a), SinQ14(reduced)) << a;
        EXPECT_EQ(CosQ14(a), CosQ14(reduced)) << a;
    }
    // -2147483648 = -360 * 5965232 - 128, so it lies at 232 degrees.
    EXPECT_EQ(SinQ14(INT32_MIN), -SINE_TABLE[52]);
    EXPECT_EQ(CosQ14(INT32_MIN), -SINE_TABLE[38]);
    // 2147483647 = 360 * 5965232 + 127.
    EXPECT_EQ(SinQ14(INT32_MAX), SINE_TABLE[53]);
    EXPECT_EQ(CosQ14(INT32_MAX), -SINE_TABLE[37]);
}

TEST(AddAngle, WrapsIntoOneTurn) {
    struct Case {
        int32_t angle, delta, result;
    };
    const Case cases[] = {
        {359, 2, 1},   {1, -2, 359},  {0, -2, 358},    {0, -30, 330},  {330, 30, 0},
        {360, 0, 0},   {-1, 0, 359},  {-720, -1, 359}, {720, 5, 5},    {100, 29, 129},
        // Sums beyond 32 bits, from a hostile start angle, wrap without overflow.
        {INT32_MAX, 1, 128}, {INT32_MIN, -1, 231}, {INT32_MAX, INT32_MAX, 254},
    };
    for (const Case& c : cases) EXPECT_EQ(AddAngle(c.angle, c.delta), c.result) << c.angle << " + " << c.delta;
}

}  // namespace
