// Preloaded into the real game (LD_PRELOAD) by bench/run.sh to count its
// passes from outside: wraps SDL_Flip, notes the time of every present, and
// writes them (CLOCK_REALTIME, nanoseconds, one a line) to the file named by
// QUORVEL_FLIP_LOG when the process ends. The game itself is unchanged.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

std::vector<long long>* flipTimes = nullptr;

long long NowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

__attribute__((destructor)) void WriteFlipLog() {
    const char* path = std::getenv("QUORVEL_FLIP_LOG");
    if (path == nullptr || flipTimes == nullptr) return;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) return;
    for (long long t : *flipTimes) std::fprintf(file, "%lld\n", t);
    std::fclose(file);
}

}  // namespace

extern "C" int SDL_Flip(SDL_Surface* surface) {
    using FlipFunction = int (*)(SDL_Surface*);
    static FlipFunction realFlip = reinterpret_cast<FlipFunction>(dlsym(RTLD_NEXT, "SDL_Flip"));
    if (flipTimes == nullptr) {
        flipTimes = new std::vector<long long>();
        flipTimes->reserve(1 << 16);
    }
    flipTimes->push_back(NowNanoseconds());
    return realFlip(surface);
}
