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

    ScriptStart(ChangeAndSave());
    StartCapture();
    StartErrorCapture();
    RunMenuLoop();
    std::string output = StopErrorCapture();
    EXPECT_EQ(StopCapture(), "");

    EXPECT_EQ(ScriptEventsLeft(), 0u);
    EXPECT_EQ(WallColours[0], 13);  // the change stays in effect for the rest of the run
    EXPECT_EQ(WallColours[1], 34);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("settings.set"), std::string::npos) << output;
    if (GetParam().oldFileKept) {
        ASSERT_FALSE(fs::is_symlink(SETTINGS_PATH));  // a full disk must not end up in its place
        EXPECT_EQ(ReadFile(SETTINGS_PATH), OLD_SETTINGS);
    }
    // Nothing half-written is left behind.
    EXPECT_FALSE(fs::is_regular_file("Quorvel/settings.set.new"));
    EXPECT_FALSE(fs::is_symlink("Quorvel/settings.set.new"));
}

// Each fault works as root too, where permissions do not stop writes.
INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaultTest,
    ::testing::Values(
        SaveFault{"TempCannotBeCreated", [] { fs::create_directory("Quorvel/settings.set.new"); }, true},
        SaveFault{"DiskFull", [] { fs::create_symlink("/dev/full", "Quorvel/settings.set.new"); }, true},
        SaveFault{"FileCannotBeReplaced",
                  [] {
                      fs::remove(SETTINGS_PATH);
                      fs::create_directory(SETTINGS_PATH);
                  },
                  false}),
    [](const ::testing::TestParamInfo<SaveFault>& info) { return std::string(info.param.name); });

TEST_F(VideoTest, SaveIntoReadOnlyFolderKeepsOldFileAndGoesOn) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from writing";
    WriteFile(SETTINGS_PATH, OLD_SETTINGS);
    LoadSettings();
    ASSERT_EQ(chmod("Quorvel", 0555), 0);

    ScriptStart(ChangeAndSave());
    StartCapture();
    StartErrorCapture();
    RunMenuLoop();
    std::string output = StopErrorCapture();
    EXPECT_EQ(StopCapture(), "");
    chmod("Quorvel", 0755);

    EXPECT_EQ(ScriptEventsLeft(), 0u);
    EXPECT_EQ(WallColours[0], 13);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(ReadFile(SETTINGS_PATH), OLD_SETTINGS);
}

}  // namespace
