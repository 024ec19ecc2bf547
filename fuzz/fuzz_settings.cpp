// Fuzz target: a settings file as a player might edit it. The bytes become
// Quorvel/settings.set; the settings are loaded and the real menu loop shows
// the Settings screen, steps every component right and left across its wrap,
// and leaves: with Y (no save) or, for odd-sized inputs, with B, after which
// the saved file must load back to the same six values.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "base/controls.h"
#include "base/settings.h"
#include "fuzz/fuzz_setup.h"
#include "menu/menu.h"
#include "platform/scripted/scripted.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzGameSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WallColours = {0, 0, 0, 0, 0, 0};
    FuzzWriteFile(SETTINGS_PATH, data, size);
    LoadSettings();

    const bool save = size % 2 == 1;
    std::vector<Drain> drains = {{Press(BUTTON_DOWN)}, {Press(BUTTON_B)}};
    for (int item = 1; item <= 6; ++item) {
        // One step right, two left: a component at 0 or 255 crosses its wrap.
        drains.push_back({Press(BUTTON_RIGHT)});
        drains.push_back({Release(BUTTON_RIGHT), Press(BUTTON_LEFT)});
        drains.push_back({});
        drains.push_back({Release(BUTTON_LEFT), Press(BUTTON_DOWN)});
    }
    drains.push_back({Press(save ? BUTTON_B : BUTTON_Y)});
    drains.push_back({KeyDown(SDLK_ESCAPE)});
    ScriptStart(drains, RunOut::Abort);
    RunMenuLoop();
    if (ScriptEventsLeft() != 0) std::abort();

    if (save) {
        const std::array<int32_t, 6> saved = WallColours;
        WallColours = {-1, -1, -1, -1, -1, -1};
        LoadSettings();
        if (WallColours != saved) {
            FuzzFinding("the saved settings did not load back as they were");
        }
    }
    return 0;
}
