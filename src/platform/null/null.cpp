// The platform of the tools (the level tool, the asset tool): they draw into
// surfaces of their own and never open a window or take input, so every call
// here does nothing but end the program when asked.
#include <cstdlib>

#include "base/platform.h"

void PlatformBeforeVideo() {}

void PlatformVideoReady() {}

int PlatformPollEvent(SDL_Event*) {
    return 0;
}

void PlatformPresent(SDL_Surface*) {}

void PlatformIdle() {}

void PlatformQuit(int status) {
    SDL_Quit();
    std::exit(status);
}
