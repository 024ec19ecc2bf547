#include "view/angles.h"

namespace {

// An angle outside 0..360 (a level's start angle) is reduced into 0..359 so
// that no lookup leaves the table; 360 itself reads like 0.
int32_t InTableRange(int32_t angle) {
    if (angle >= 0 && angle <= 360) return angle;
    return AddAngle(angle, 0);
}

}  // namespace

int32_t SinQ14(int32_t angle) {
    int32_t a = InTableRange(angle);
    if (a <= 180) return a <= 90 ? SINE_TABLE[a] : SINE_TABLE[180 - a];
    return a <= 270 ? -SINE_TABLE[a - 180] : -SINE_TABLE[360 - a];
}

int32_t CosQ14(int32_t angle) {
    int32_t a = InTableRange(angle);
    if (a <= 180) return a <= 90 ? SINE_TABLE[90 - a] : -SINE_TABLE[a - 90];
    return a <= 270 ? -SINE_TABLE[270 - a] : SINE_TABLE[a - 270];
}

int32_t AddAngle(int32_t angle, int32_t delta) {
    // The sum is formed in 64 bits so that a hostile start angle cannot overflow.
    int64_t r = (int64_t{angle} + delta) % 360;
    if (r < 0) r += 360;
    return static_cast<int32_t>(r);
}
