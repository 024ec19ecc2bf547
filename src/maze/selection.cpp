#include "maze/selection.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "maze/play.h"
#include "platform/platform.h"
#include "shell/game.h"
#include "shell/text.h"

namespace {

// Draws level numbers until one whose file opens; writes its name. Returns
// false once every one of the 25 numbers has been drawn and failed, so that a
// game folder without levels cannot trap the player.
bool DrawOpenLevel(char* fileName, size_t size) {
    uint32_t failed = 0;  // bit n: level n did not open since the last success
    while (failed != (uint32_t{1} << LEVEL_COUNT) - 1) {
        int n = std::rand() % LEVEL_COUNT;
        std::snprintf(fileName, size, "Quorvel/lvl%i.qlv", n);
        std::FILE* probe = std::fopen(fileName, "r");
        if (probe != nullptr) {
            std::fclose(probe);
            return true;
        }
        failed |= uint32_t{1} << n;
    }
    return false;
}

}  // namespace

void PlayRandomMaze() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (;;) {
        char fileName[40];
        if (!DrawOpenLevel(fileName, sizeof fileName)) {
            std::fputs("No level file Quorvel/lvl0.qlv to Quorvel/lvl24.qlv can be opened; back to the menu.\n", stderr);
            SetFontSize(MENU_FONT_SIZE);
            return;
        }
        switch (PlayLevel(fileName)) {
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
