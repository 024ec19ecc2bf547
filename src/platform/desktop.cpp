// The desktop stand-in for the handheld: keys as buttons, a window that can be
// closed, and a steady pass rate.
#include <cstdlib>

#include "platform/keymap.h"
#include "platform/platform.h"
#include "shell/game.h"

namespace {

constexpr Uint32 PASSES_PER_SECOND = 60;
constexpr Uint32 IDLE_MILLISECONDS = 5;

Uint32 pacingStart = 0;   // SDL ticks when the current run of steady passes began
Uint32 pacedPasses = 0;   // passes presented since pacingStart

}  // namespace

void PlatformBeforeVideo() {
    // sdl12-compat reads its hints from the environment; keep what the user set.
    setenv("SDL12COMPAT_WINDOW_SCALING", "3", 0);
}

void PlatformVideoReady() {
    SDL_WM_SetCaption("Quorvel! 3D", "Quorvel! 3D");
}

int PlatformPollEvent(SDL_Event* event) {
    if (!SDL_PollEvent(event)) return 0;
    if (event->type == SDL_QUIT) {
        // The close button: leave as a quit does.
        ExitToSystemMenu();
        PlatformQuit(0);
    }
    TranslateKeyEvent(event);
    return 1;
}

void PlatformPresent(SDL_Surface* surface) {
    SDL_Flip(surface);
    // Each pass is due at pacingStart + n / 60 s. A pass that comes late by
    // more than a few frames starts a new run instead of racing to catch up.
    Uint32 now = SDL_GetTicks();
    ++pacedPasses;
    Uint32 due = pacingStart + pacedPasses * 1000 / PASSES_PER_SECOND;
    if (pacedPasses == PASSES_PER_SECOND) {
        // Rebase once a second so the sums stay small.
        pacingStart += 1000;
        pacedPasses = 0;
    }
    if (now > due + 100 || due > now + 100) {
        pacingStart = now;
        pacedPasses = 0;
        return;
    }
    if (due > now) SDL_Delay(due - now);
}

void PlatformIdle() {
    SDL_Delay(IDLE_MILLISECONDS);
}

void PlatformQuit(int status) {
    SDL_Quit();
    std::exit(status);
}
