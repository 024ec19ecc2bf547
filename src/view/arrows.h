// Which way each compass picture points, shared by the asset tool that draws
// the pictures and by the compass test that checks which one is shown.
#pragma once

#include <cstdint>

// The turn, in degrees clockwise from straight up, of the arrow in picture
// file k ("Quorvel/arrow<k>.bmp", k = 1..16). The compass shows picture index
// i = k - 1 when the goal lies about 22.5 * (i - 1) degrees clockwise from
// straight ahead, so file 2 points up, 6 right, 10 down and 14 left.
constexpr double ArrowDegrees(int32_t k) {
    return (k - 2) * 22.5;
}
