#include "fuzz/fuzz_setup.h"

#include <SDL_ttf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/pictures.h"
#include "base/screen.h"
#include "base/text.h"

namespace {

std::string gameFolder;  // removed at exit

// The standard error the process started with, taken before libFuzzer closes
// it (-close_fd_mask=2): where a finding is explained.
const int findingOutput = dup(STDERR_FILENO);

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

// With -jobs this process only starts the jobs, each a process of its own
// that sets itself up; it stays where it was started, where the jobs' logs go.
bool StartsJobs(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-jobs=", 6) == 0 && std::atoi(argv[i] + 6) > 0) return true;
    }
    return false;
}

}  // namespace

void FuzzGameSetUp(int* argc, char*** argv) {
    MakePathsAbsolute(argc, argv);
    if (StartsJobs(*argc, *argv)) return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::freopen("/dev/null", "w", stdout);
    // Every input is written to a file and read back: in memory where the
    // system offers a memory file system, so that no input waits for a disk.
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string folder = std::string(base) + "/quorvel-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) std::abort();
    gameFolder = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gameFolder, ignored);
    });
    std::filesystem::create_directory("Quorvel");
    std::filesystem::copy_file(QUORVEL_FONT_FILE, "Quorvel/arial.ttf");
    for (int k = 1; k <= ARROW_COUNT; ++k) {
        const std::string arrow = "Quorvel/arrow" + std::to_string(k) + ".bmp";
        std::filesystem::copy_file(std::string(QUORVEL_GAME_DIR) + "/" + arrow, arrow);
    }
    SDL_Init(0);
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, 32, 0x00FF0000, 0x0000FF00,
                                  0x000000FF, 0);
    if (screen == nullptr || LoadPictures() != ARROW_COUNT) std::abort();
    TTF_Init();
    SetFontSize(MENU_FONT_SIZE);  // current when play begins
}

void FuzzWriteFile(const char* path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

void FuzzFinding(const char* what) {
    dprintf(findingOutput >= 0 ? findingOutput : STDERR_FILENO, "%s\n", what);
    std::abort();
}
