#include "maze/selection.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/platform.h"
#include "base/screen.h"
#include "base/text.h"
#include "maze/level.h"
#include "maze/play.h"

std::string LevelFileName(int n) {
    return "Quorvel/lvl" + std::to_string(n) + ".qlv";
}

namespace {

constexpr uint32_t ALL_LEVELS = (uint32_t{1} << LEVEL_COUNT) - 1;

// Draws level numbers until one whose file opens and whose header the loader
// takes, and loads it: each file drawn is opened once. A file that is there
// but cannot be opened or is refused is passed over with one line, once a
// game (*reported, bit n for level n); a missing one silently. Returns false once every one of the 25
// numbers has been drawn and passed over, so that a game folder without a
// playable level cannot trap the player.
bool LoadPlayableLevel(uint32_t* reported) {
    uint32_t failed = 0;  // bit n: level n was passed over since the last success
    while (failed != ALL_LEVELS) {
        int n = std::rand() % LEVEL_COUNT;
        const std::string fileName = LevelFileName(n);
        const LoadReport load = LoadLevelQuietly(fileName.c_str());
        if (load.failure == LoadFailure::None) return true;
        const uint32_t bit = uint32_t{1} << n;
        if (!load.missing && (*reported & bit) == 0) {
            ReportLoadFailure(fileName.c_str(), load);
            *reported |= bit;
        }
        failed |= bit;
    }
    return false;
}

}  // namespace

void PlayRandomMaze() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    uint32_t reported = 0;
    for (;;) {
        if (!LoadPlayableLevel(&reported)) {
            std::fputs("No level file Quorvel/lvl0.qlv to Quorvel/lvl24.qlv can be played; back to the menu.\n", stderr);
            SetFontSize(MENU_FONT_SIZE);
            return;
        }
        switch (PlayLoadedLevel()) {
            case PlayOutcome::QuitToMenu:
                return;
            case PlayOutcome::NewMaze:
                break;
            case PlayOutcome::Won:
                ShowWinScreen(screen);
                std::srand(static_cast<unsigned>(std::time(nullptr)));
                break;
        }
    }
}

void ShowWinScreen(SDL_Surface* surface) {
    SetFontSize(WIN_FONT_SIZE);
    bool done = false;
    while (!done) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        Rgb colour = RandomHighlightColour();
        DrawText(surface, "You WIN!", surface->w / 2 - 30, surface->h / 2 - 50, colour.r, colour.g, colour.b);
        SDL_Event event;
        while (PlatformPollEvent(&event)) {
            if (event.type == SDL_JOYBUTTONDOWN) done = true;
        }
        PlatformPresent(surface);
    }
}
