// Fuzz target: a settings file as a player might edit it. The bytes become
// Quorvel/settings.set; the settings are loaded and the real menu loop shows
// the Settings screen, steps every component right and left across its wrap,
// and leaves: with Y (no save) or, for odd-sized inputs, with B, after which
// the saved file must load back to the same six values.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_platform.h"
#include "menu/menu.h"
#include "shell/controls.h"
#include "shell/settings.h"

namespace {

void WriteSettings(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(SETTINGS_PATH, "wb");
    if (file == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzGameSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WallColours = {0, 0, 0, 0, 0, 0};
    WriteSettings(data, size);
    LoadSettings();

    const bool save = size % 2 == 1;
    std::vector<FuzzDrain> drains = {{FuzzPress(BUTTON_DOWN)}, {FuzzPress(BUTTON_B)}};
    for (int item = 1; item <= 6; ++item) {
        drains.push_back({FuzzPress(BUTTON_RIGHT)});
        drains.push_back({});
        drains.push_back({FuzzRelease(BUTTON_RIGHT), FuzzPress(BUTTON_LEFT)});
        drains.push_back({});
        drains.push_back({});
        drains.push_back({FuzzRelease(BUTTON_LEFT), FuzzPress(BUTTON_DOWN)});
    }
    drains.push_back({FuzzPress(save ? BUTTON_B : BUTTON_Y)});
    drains.push_back({FuzzKeyDown(SDLK_ESCAPE)});
    FuzzScriptStart(drains);
    RunMenuLoop();
    if (!FuzzScriptDone()) std::abort();

    if (save) {
        const std::array<int32_t, 6> saved = WallColours;
        WallColours = {-1, -1, -1, -1, -1, -1};
        LoadSettings();
        if (WallColours != saved) {
            std::fprintf(stderr, "the saved settings did not load back as they were\n");
            std::abort();
        }
    }
    return 0;
}
