#include "bench_setup.h"

#include <SDL_ttf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "maze/level.h"
#include "platform/platform.h"
#include "shell/game.h"
#include "shell/settings.h"

namespace fs = std::filesystem;

namespace {

std::vector<BenchDrain> scriptDrains;
size_t drainIndex = 0;
size_t eventIndex = 0;
std::function<void()> presentHook;

SDL_Event ButtonEvent(Uint8 type, int button) {
    SDL_Event event{};
    event.jbutton.type = type;
    event.jbutton.button = static_cast<Uint8>(button);
    event.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "bench: %s\n", why.c_str());
    std::exit(1);
}

}  // namespace

void BenchGameSetUp() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (chdir(QUORVEL_GAME_DIR) != 0) Die(std::string("cannot enter ") + QUORVEL_GAME_DIR);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) Die(SDL_GetError());
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 32, 0);
    if (screen == nullptr) Die(SDL_GetError());
    for (int k = 1; k <= ARROW_COUNT; ++k) {
        char path[40];
        std::snprintf(path, sizeof path, "Quorvel/arrow%d.bmp", k);
        arrowImages[k - 1] = LoadPicture(path);
    }
    backdrop = LoadPicture("Quorvel/screenshot.bmp");
    WallColours = DEFAULT_WALL_COLOURS;
    TTF_Init();
}

std::string LargestShippedLevel() {
    std::string best;
    int64_t bestCells = -1;
    const fs::path shipped = fs::path(QUORVEL_SOURCE_DIR) / "data" / "levels";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped, error)) {
        if (entry.path().extension() != ".qlv") continue;
        const std::string path = entry.path().string();
        if (LoadLevelQuietly(path.c_str()).failure != LoadFailure::None) continue;
        const int64_t cells = int64_t{Level.width} * Level.height;
        if (cells > bestCells || (cells == bestCells && path < best)) {
            bestCells = cells;
            best = path;
        }
    }
    if (best.empty()) {
        std::fprintf(stderr, "bench: no shipped level loads from %s\n", shipped.c_str());
        std::exit(1);
    }
    return best;
}

void BenchScriptStart(std::vector<BenchDrain> drains) {
    scriptDrains = std::move(drains);
    drainIndex = 0;
    eventIndex = 0;
}

void BenchOnPresent(std::function<void()> hook) {
    presentHook = std::move(hook);
}

SDL_Event BenchPress(int button) { return ButtonEvent(SDL_JOYBUTTONDOWN, button); }
SDL_Event BenchRelease(int button) { return ButtonEvent(SDL_JOYBUTTONUP, button); }

// The platform as the game sees it in the benchmarks: no window, no pacing.

void PlatformBeforeVideo() {}
void PlatformVideoReady() {}

int PlatformPollEvent(SDL_Event* event) {
    if (drainIndex >= scriptDrains.size()) Die("a game loop polled past the end of its script");
    const BenchDrain& drain = scriptDrains[drainIndex];
    if (eventIndex < drain.size()) {
        *event = drain[eventIndex++];
        return 1;
    }
    ++drainIndex;
    eventIndex = 0;
    return 0;
}

void PlatformPresent(SDL_Surface*) {
    if (presentHook) presentHook();
}

void PlatformIdle() {}

void PlatformQuit(int status) {
    std::exit(status);
}
