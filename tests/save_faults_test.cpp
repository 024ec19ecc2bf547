// Saving the settings from the Settings screen when the file cannot be
// written: the old file stays as it was, one line says what failed, the new
// colours stay in effect and the menu goes on.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "base/controls.h"
#include "base/settings.h"
#include "menu/menu.h"
#include "platform/scripted/scripted.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* OLD_SETTINGS = "12\n34\n56\n78\n90\n11\n";

struct SaveFault {
    const char* name;
    std::function<void()> arrange;  // breaks the folder; runs in the game folder
    bool oldFileKept;               // false when settings.set itself is what is broken
    bool rootWrites;                // permission bits, which do not stop root
};

class SaveFaultTest : public VideoTest, public ::testing::WithParamInterface<SaveFault> {};

// Settings, one pass of RIGHT on "Wall 1 R", B to save and leave, then Y on
// the main menu, which ends the loop only if the menu is back on the main menu.
std::vector<Drain> ChangeAndSave() {
    return {{Press(BUTTON_DOWN)}, {Press(BUTTON_B)}, {Press(BUTTON_RIGHT)}, {Release(BUTTON_RIGHT)},
            {Press(BUTTON_B)}, {Press(BUTTON_Y)}};
}

TEST_P(SaveFaultTest, OldFileKeptOneLineColoursKeptMenuGoesOn) {
    WriteFile(SETTINGS_PATH, OLD_SETTINGS);
    LoadSettings();
    GetParam().arrange();
    if (GetParam().rootWrites && access("Quorvel", W_OK) == 0) {
        chmod("Quorvel", 0755);
        GTEST_SKIP() << "permission bits do not stop this user (root)";
    }

    ScriptStart(ChangeAndSave());
    StartCapture();
    StartErrorCapture();
    RunMenuLoop();
    std::string output = StopErrorCapture();
    EXPECT_EQ(StopCapture(), "");
    chmod("Quorvel", 0755);

    EXPECT_EQ(ScriptEventsLeft(), 0u);
    EXPECT_EQ(WallColours[0], 13);  // the change stays in effect for the rest of the run
    EXPECT_EQ(WallColours[1], 34);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find(SETTINGS_PATH), std::string::npos) << output;
    if (GetParam().oldFileKept) {
        ASSERT_FALSE(fs::is_symlink(SETTINGS_PATH));  // a full disk must not end up in its place
        EXPECT_EQ(ReadFile(SETTINGS_PATH), OLD_SETTINGS);
    } else {
        EXPECT_TRUE(fs::is_directory(SETTINGS_PATH));  // what stood in the way is left as it was
    }
    // Nothing half-written is left behind.
    EXPECT_FALSE(fs::is_regular_file("Quorvel/settings.set.new"));
    EXPECT_FALSE(fs::is_symlink("Quorvel/settings.set.new"));
}

// Every fault but the read-only folder works as root too.
INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaultTest,
    ::testing::Values(
        SaveFault{"TempCannotBeCreated", [] { fs::create_directory("Quorvel/settings.set.new"); }, true, false},
        SaveFault{"DiskFull", [] { fs::create_symlink("/dev/full", "Quorvel/settings.set.new"); }, true, false},
        SaveFault{"FileCannotBeReplaced",
                  [] {
                      fs::remove(SETTINGS_PATH);
                      fs::create_directory(SETTINGS_PATH);
                  },
                  false, false},
        SaveFault{"ReadOnlyFolder", [] { chmod("Quorvel", 0555); }, true, true}),
    [](const ::testing::TestParamInfo<SaveFault>& info) { return std::string(info.param.name); });

}  // namespace
