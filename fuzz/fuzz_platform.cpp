#include "fuzz/fuzz_platform.h"

#include <SDL_ttf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "shell/game.h"
#include "shell/text.h"

namespace {

std::vector<FuzzDrain> scriptDrains;
size_t drainIndex = 0;
size_t eventIndex = 0;

SDL_Event ButtonEvent(Uint8 type, int button) {
    SDL_Event event{};
    event.jbutton.type = type;
    event.jbutton.button = static_cast<Uint8>(button);
    event.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

}  // namespace

void FuzzScriptStart(std::vector<FuzzDrain> drains) {
    scriptDrains = std::move(drains);
    drainIndex = 0;
    eventIndex = 0;
}

bool FuzzScriptDone() {
    return drainIndex >= scriptDrains.size() ||
           (drainIndex + 1 == scriptDrains.size() && eventIndex == scriptDrains.back().size());
}

SDL_Event FuzzPress(int button) { return ButtonEvent(SDL_JOYBUTTONDOWN, button); }
SDL_Event FuzzRelease(int button) { return ButtonEvent(SDL_JOYBUTTONUP, button); }

SDL_Event FuzzKeyDown(SDLKey key) {
    SDL_Event event{};
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    return event;
}

namespace {

// The command line with relative paths made absolute against the starting
// folder, and an artifact prefix there unless one was given.
void MakePathsAbsolute(int* argc, char*** argv) {
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    const std::string start = std::filesystem::current_path().string() + "/";
    bool prefixGiven = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
            const std::string name = flag;
            if (arg.compare(0, name.size(), name) == 0) {
                prefixGiven = true;
                if (arg.size() > name.size() && arg[name.size()] != '/') arg = name + start + arg.substr(name.size());
            }
        }
        if (i > 0 && !arg.empty() && arg[0] != '-' && arg[0] != '/') arg = start + arg;
        args.push_back(arg);
    }
    if (!prefixGiven) args.push_back("-artifact_prefix=" + start);
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}

}  // namespace

void FuzzGameSetUp(int* argc, char*** argv) {
    MakePathsAbsolute(argc, argv);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::freopen("/dev/null", "w", stdout);
    char folder[] = "/tmp/quorvel-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
    std::system("mkdir -p Quorvel");
    {
        std::ifstream font(QUORVEL_FONT_FILE, std::ios::binary);
        std::ofstream copy("Quorvel/arial.ttf", std::ios::binary);
        copy << font.rdbuf();
    }
    SDL_Init(0);
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, 32, 0x00FF0000, 0x0000FF00,
                                  0x000000FF, 0);
    if (screen == nullptr) std::abort();
    for (SDL_Surface*& arrow : arrowImages) {
        arrow = SDL_CreateRGBSurface(SDL_SWSURFACE, 30, 30, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
        SDL_FillRect(arrow, nullptr, SDL_MapRGB(arrow->format, 255, 255, 255));
    }
    TTF_Init();
    SetFontSize(20);  // the menus' font, current when play begins
}

// The platform as the game sees it under the fuzzer.

void PlatformBeforeVideo() {}
void PlatformVideoReady() {}

int PlatformPollEvent(SDL_Event* event) {
    if (drainIndex >= scriptDrains.size()) {
        std::fprintf(stderr, "a game loop polled past the end of its script: it did not end\n");
        std::abort();
    }
    const FuzzDrain& drain = scriptDrains[drainIndex];
    if (eventIndex < drain.size()) {
        *event = drain[eventIndex++];
        return 1;
    }
    ++drainIndex;
    eventIndex = 0;
    return 0;
}

void PlatformPresent(SDL_Surface*) {}
void PlatformIdle() {}

void PlatformQuit(int) {
    std::fprintf(stderr, "the game quit where it should have gone on\n");
    std::abort();
}
