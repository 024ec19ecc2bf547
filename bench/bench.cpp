// Google Benchmark figures for the game's per-pass drawing and its loader,
// headless (dummy video driver). One full-screen SDL_FillRect, the memory
// floor of a frame, is measured in the same run; bench/run.sh reports every
// figure also as a multiple of it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "base/controls.h"
#include "base/files.h"
#include "base/screen.h"
#include "base/settings.h"
#include "base/text.h"
#include "bench_setup.h"
#include "maze/level.h"
#include "maze/selection.h"
#include "menu/menu.h"
#include "view/frame.h"
#include "view/raycast.h"

namespace {

constexpr int WIN_PASSES = 60;  // win screen passes per iteration

std::string levelPath;

// The maze and start of the largest shipped level; each iteration turns the
// view by one degree, so a run averages over every direction from the start.
void LoadMeasuredLevel() {
    LoadLevel(levelPath.c_str());
}

void FullScreenFill(benchmark::State& state) {
    for (auto _ : state) {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        benchmark::ClobberMemory();
    }
}

void PlayPass(benchmark::State& state) {
    LoadMeasuredLevel();
    SetFontSize(PLAY_FONT_SIZE);
    showStats = 1;
    showCompass = 1;
    const int32_t start = Player.angle;
    int32_t turn = 0;
    for (auto _ : state) {
        Player.angle = (start + turn++) % 360;
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        DrawFrame(screen, Level, Player, WallColours);
        benchmark::ClobberMemory();
    }
}

void DrawWallsOnly(benchmark::State& state) {
    LoadMeasuredLevel();
    const int32_t start = Player.angle;
    int32_t turn = 0;
    for (auto _ : state) {
        DrawWalls(screen, Level.cells.data(), Level.width, Level.height, Player.x, Player.y,
                  (start + turn++) % 360, WallColours);
        benchmark::ClobberMemory();
    }
}

void SettingsPass(benchmark::State& state) {
    SetFontSize(MENU_FONT_SIZE);
    int item = 0;
    for (auto _ : state) {
        DrawSettingsScreen(1 + item++ % 6);
        benchmark::ClobberMemory();
    }
}

// The real win screen loop for WIN_PASSES passes, ended by a press; the font
// switch it starts with is spread over those passes.
void WinScreenPasses(benchmark::State& state) {
    std::vector<Drain> drains(WIN_PASSES - 1);
    drains.push_back({Press(BUTTON_B)});
    for (auto _ : state) {
        ScriptStart(drains, RunOut::Exit);
        ShowWinScreen(screen);
    }
    state.counters["passes"] = WIN_PASSES;
}

void LoadLargestLevel(benchmark::State& state) {
    for (auto _ : state) {
        LoadLevel(levelPath.c_str());
        benchmark::DoNotOptimize(Level);
    }
    state.SetLabel(levelPath.substr(levelPath.find_last_of('/') + 1));
}

// A folder holding the given number of names of settings.set's temporaries,
// as a shared folder may (planted, or left by killed runs), each dated a day
// ahead so that no save removes it; made once per count, removed at exit.
std::map<int64_t, std::string> plantedFolders;

const std::string& PlantedFolder(int64_t count) {
    auto found = plantedFolders.find(count);
    if (found != plantedFolders.end()) return found->second;
    std::string folder = (std::filesystem::temp_directory_path() / "quorvel-bench-saves-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("bench: a folder for the saves");
        std::exit(1);
    }
    const timespec ahead[2] = {{time(nullptr) + 86400, 0}, {time(nullptr) + 86400, 0}};
    for (int64_t k = 0; k < count; ++k) {
        char name[40];
        std::snprintf(name, sizeof name, "/.settings.set.new-%06lld", static_cast<long long>(k));
        const int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || futimens(fd, ahead) != 0) {
            std::perror("bench: planting a temporary");
            std::exit(1);
        }
        close(fd);
    }
    return plantedFolders[count] = folder;
}

// One save of a settings file through ReplaceFile (written, synced, renamed),
// in a folder beside range(0) stale-looking temporaries of its name.
void SaveBesideTemporaries(benchmark::State& state) {
    const std::string path = PlantedFolder(state.range(0)) + "/settings.set";
    const std::string text = "12\n34\n56\n78\n90\n11\n";
    for (auto _ : state) {
        std::string why;
        if (!ReplaceFile(path.c_str(), text.data(), text.size(), &why)) state.SkipWithError(why.c_str());
    }
}

}  // namespace

BENCHMARK(FullScreenFill);
BENCHMARK(PlayPass);
BENCHMARK(DrawWallsOnly);
BENCHMARK(SettingsPass);
BENCHMARK(WinScreenPasses);
BENCHMARK(LoadLargestLevel);
BENCHMARK(SaveBesideTemporaries)->Arg(0)->Arg(200000)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    BenchGameSetUp();
    levelPath = LargestShippedLevel();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& planted : plantedFolders) {
        std::error_code ignored;
        std::filesystem::remove_all(planted.second, ignored);
    }
    return 0;
}
