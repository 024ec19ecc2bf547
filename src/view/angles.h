// Whole-degree angles and their Q14 sines and cosines.
//
// Angle convention: theta points along (cos theta, -sin theta) in world
// (x, y), so 0 is toward +x, 90 toward -y (row 0), 180 toward -x and 270
// toward +y; a larger angle is a turn to the viewer's left.
#pragma once

#include <array>
#include <cstdint>

// SINE_TABLE[i] = floor(16384 * sin(i degrees)), evaluated in IEEE double,
// for i = 0..90: a quarter wave in Q14 (value / 16384), 91 signed 16-bit
// entries rising strictly from 0 to 16384. Rounded down throughout, so
// entry 30 is 8191, not 8192, and entry 1 is 285.
constexpr std::array<int16_t, 91> SINE_TABLE = {
        0,   285,   571,   857,  1142,  1427,  1712,  1996,  2280,  2563,
     2845,  3126,  3406,  3685,  3963,  4240,  4516,  4790,  5062,  5334,
     5603,  5871,  6137,  6401,  6663,  6924,  7182,  7438,  7691,  7943,
     8191,  8438,  8682,  8923,  9161,  9397,  9630,  9860, 10086, 10310,
    10531, 10748, 10963, 11173, 11381, 11585, 11785, 11982, 12175, 12365,
    12550, 12732, 12910, 13084, 13254, 13420, 13582, 13740, 13894, 14043,
    14188, 14329, 14466, 14598, 14725, 14848, 14967, 15081, 15190, 15295,
    15395, 15491, 15582, 15668, 15749, 15825, 15897, 15964, 16025, 16082,
    16135, 16182, 16224, 16261, 16294, 16321, 16344, 16361, 16374, 16381,
    16384,
};

// The Q14 sine and cosine of angle degrees (-16384..16384). Meant for
// 0..360; any other angle is first reduced into 0..359.
int32_t SinQ14(int32_t angle);
int32_t CosQ14(int32_t angle);

// angle + delta wrapped into 0..359.
int32_t AddAngle(int32_t angle, int32_t delta);
