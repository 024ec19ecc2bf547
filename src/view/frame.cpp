#include "view/frame.h"

#include <cmath>

#include "base/screen.h"
#include "base/text.h"
#include "view/raycast.h"

uint8_t showStats = 0;
uint8_t showCompass = 1;

namespace {

constexpr Uint16 ARROW_SIDE = 30;
// The stats: two lines of text in the panel; the angle's value stands below
// its label, the position values beside theirs.
constexpr int STATS_LINE_1 = PANEL_Y;
constexpr int STATS_LINE_2 = PANEL_Y + 13;
constexpr int POSITION_LABEL_X = 32;
constexpr int POSITION_VALUE_X = 44;

int64_t Magnitude64(int64_t value) {
    return value < 0 ? -value : value;
}

// Which of the four sectors of a quarter, counted from the quarter's first
// axis: along is the distance along that axis, across the distance across it.
int32_t SectorInQuarter(int64_t along, int64_t across) {
    if (across < along / 2) return 1;
    if (across < along) return 2;
    if (along > across / 2) return 3;
    return 4;
}

}  // namespace

int32_t CompassSector(int32_t x, int32_t y, int32_t goalX, int32_t goalY) {
    const int64_t dx = int64_t{goalX} - x;
    const int64_t dy = int64_t{goalY} - y;
    const int64_t ax = Magnitude64(dx);
    const int64_t ay = Magnitude64(dy);
    // A goal exactly on an axis belongs to the quarter that ends there, so
    // that with the view along an axis a goal dead ahead, right, behind or
    // left shows the arrow pointing exactly that way.
    if (dx > 0 && dy <= 0) return SectorInQuarter(ay, ax);        // toward row 0, then +x
    if (dx >= 0 && dy > 0) return 4 + SectorInQuarter(ax, ay);    // toward +x, then +y
    if (dx < 0 && dy >= 0) return 8 + SectorInQuarter(ay, ax);    // toward +y, then -x
    if (dx <= 0 && dy < 0) return 12 + SectorInQuarter(ax, ay);   // toward -x, then -y
    return 1;  // standing on the goal centre
}

int32_t CompassPicture(int32_t sector, int32_t viewAngle) {
    // The view term turns the arrow by one picture per 22.5 degrees of view;
    // the sum is truncated toward zero, then wrapped into 0..15.
    const double sum = sector + static_cast<double>(int64_t{viewAngle} - 90) / 22.5;
    const int64_t whole = static_cast<int64_t>(std::trunc(sum));
    int64_t index = (whole + 1) % 16;
    if (index < 0) index += 16;
    return static_cast<int32_t>(index);
}

void DrawCompass(SDL_Surface* surface, const LevelRecord& level, const PlayerRecord& player) {
    if (!showCompass) return;
    const int32_t sector = CompassSector(player.x, player.y, level.goalX, level.goalY);
    const int32_t index = CompassPicture(sector, player.angle);
    BlitImage(arrowImages[static_cast<size_t>(index)], surface, 0, 0, 0, PANEL_Y, ARROW_SIDE, ARROW_SIDE);
}

void DrawFrame(SDL_Surface* surface, const LevelRecord& level, const PlayerRecord& player,
               const std::array<int32_t, 6>& colours) {
    DrawBackground(surface);
    DrawWalls(surface, level.cells.data(), level.width, level.height, player.x, player.y, player.angle, colours);
    if (showStats || showCompass) {
        SDL_Rect panel{0, PANEL_Y, SCREEN_WIDTH, PANEL_HEIGHT};
        SDL_FillRect(surface, &panel, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    if (showStats) {
        DrawText(surface, "X:", POSITION_LABEL_X, STATS_LINE_1, 255, 255, 255);
        DrawNumber(surface, player.x, POSITION_VALUE_X, STATS_LINE_1, 255, 255, 255);
        DrawText(surface, "Y:", POSITION_LABEL_X, STATS_LINE_2, 255, 255, 255);
        DrawNumber(surface, player.y, POSITION_VALUE_X, STATS_LINE_2, 255, 255, 255);
        DrawText(surface, "View:", VIEW_LABEL_X, STATS_LINE_1, 255, 255, 255);
        DrawNumber(surface, player.angle, VIEW_VALUE_X, STATS_LINE_2, 255, 255, 255);
    }
    DrawCompass(surface, level, player);
}
