#include "bench_setup.h"

#include <SDL_ttf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/pictures.h"
#include "base/screen.h"
#include "base/settings.h"
#include "maze/level.h"

namespace fs = std::filesystem;

namespace {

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
    LoadPictures();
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
