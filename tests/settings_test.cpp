#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "base/files.h"
#include "base/settings.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

using Colours = std::array<int32_t, 6>;

constexpr const char* DEFAULT_FILE = "108\n0\n2\n185\n0\n3\n";

int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// No temporary file of a save is left in the game folder.
bool NoTemporaryLeft() {
    for (const fs::directory_entry& entry : fs::directory_iterator("Quorvel")) {
        if (IsTemporaryName(entry.path().filename(), "settings.set")) return false;
    }
    return true;
}

class SettingsTest : public GameFolderTest {
protected:
    SettingsTest() : GameFolderTest(false) {}
    // Start-up finds every component 0 before the settings are loaded.
    void SetUp() override {
        GameFolderTest::SetUp();
        WallColours = {0, 0, 0, 0, 0, 0};
    }
};

}  // namespace

TEST_F(SettingsTest, MissingFileGivesTheDefaultsAndCreatesTheFile) {
    StartCapture();
    StartErrorCapture();
    LoadSettings();
    std::string errors = StopErrorCapture();
    EXPECT_EQ(StopCapture(), "");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(WallColours, DEFAULT_WALL_COLOURS);
    EXPECT_EQ(ReadFile(SETTINGS_PATH), DEFAULT_FILE);
    EXPECT_TRUE(NoTemporaryLeft());
}

// Every existing file is read as "%i" reads it and is left exactly as it was;
// the values it does not give keep their defaults, with one line saying so.
TEST_F(SettingsTest, ExistingFileIsReadAndNeverRewritten) {
    struct Case {
        std::string text;
        Colours expected;
        const char* line;  // on standard error, or empty
    };
    const Case cases[] = {
        {"1\n2\n3\n4\n5\n6\n", {1, 2, 3, 4, 5, 6}, ""},
        {"10\n20\n30\n", {10, 20, 30, 185, 0, 3}, "values 4 to 6 are missing or not numbers; the default colours are used for those"},
        {"0x1F 010 7 -4 +9 255", {31, 8, 7, -4, 9, 255}, ""},
        {"300\n0\n0\n0\n0\n0\n", {300, 0, 0, 0, 0, 0}, ""},
        {"\t 1\r\n\n2 3\n4\n5\n6   trailing words\n", {1, 2, 3, 4, 5, 6}, ""},
        {"5\nsix\n7\n", {5, 0, 2, 185, 0, 3}, "values 2 to 6 are missing or not numbers"},
        {"1 2 3 4 5", {1, 2, 3, 4, 5, 3}, "value 6 is missing or not a number"},
        {"", {108, 0, 2, 185, 0, 3}, "values 1 to 6 are missing or not numbers; the default colours are used for all six"},
        {"\xEF\xBB\xBF" "1\n2\n3\n4\n5\n6\n", {108, 0, 2, 185, 0, 3}, "values 1 to 6 are missing"},
        {std::string("1\n2\n\0\0\0\n", 7), {1, 2, 2, 185, 0, 3}, "values 3 to 6 are missing"},
        // Too large for 32 bits: that value keeps its default, the next are read.
        {"1\n2\n4294967296\n4\n5\n6\n", {1, 2, 2, 4, 5, 6}, "value 3 does not fit in 32 bits; the default colours are used for those"},
        {"-99999999999999999999\n", {108, 0, 2, 185, 0, 3}, "value 1 does not fit in 32 bits and values 2 to 6 are missing"},
        {"2147483647 -2147483648 2147483648 9 9 -2147483649", {INT32_MAX, INT32_MIN, 2, 9, 9, 3},
         "values 3, 6 do not fit in 32 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file \"" + c.text + "\"");
        WriteFile(SETTINGS_PATH, c.text);
        WallColours = {0, 0, 0, 0, 0, 0};
        StartCapture();
        StartErrorCapture();
        LoadSettings();
        // A short or malformed file is never reported on standard output.
        std::string printed = StopErrorCapture();
        EXPECT_EQ(StopCapture(), "");
        EXPECT_EQ(WallColours, c.expected);
        if (*c.line == '\0') {
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(CountLines(printed), 1) << printed;
            EXPECT_EQ(printed.rfind(std::string(SETTINGS_PATH) + ": ", 0), 0u) << printed;
            EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
            EXPECT_NE(printed.find("the file is left as it is until you save"), std::string::npos) << printed;
        }
        EXPECT_EQ(ReadFile(SETTINGS_PATH), c.text);
    }
}

// A file that is there but cannot be opened is the player's: the defaults
// are used for this run, one line says why, and the file is not touched.
TEST_F(SettingsTest, AFileThatCannotBeOpenedIsNeverOverwritten) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
        bool rootReads;  // permission bits do not stop root
    };
    const Case cases[] = {
        {"dangling link", [] { fs::create_symlink("nowhere.set", SETTINGS_PATH); }, "No such file or directory", false},
        {"link loop", [] { fs::create_symlink("settings.set", SETTINGS_PATH); }, "Too many levels of symbolic links",
         false},
        {"FIFO", [] { mkfifo(SETTINGS_PATH, 0644); }, "not a regular file", false},
        {"folder", [] { fs::create_directory(SETTINGS_PATH); }, "not a regular file", false},
        {"unreadable",
         [] {
             WriteFile(SETTINGS_PATH, "1 2 3 4 5 6\n");
             fs::permissions(SETTINGS_PATH, fs::perms::none);
         },
         "Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        if (c.rootReads && access(SETTINGS_PATH, R_OK) == 0) {
            fs::remove(SETTINGS_PATH);
            continue;
        }
        const fs::file_status before = fs::symlink_status(SETTINGS_PATH);
        const fs::path linkBefore = fs::is_symlink(before) ? fs::read_symlink(SETTINGS_PATH) : fs::path();
        WallColours = {0, 0, 0, 0, 0, 0};
        StartErrorCapture();
        LoadSettings();
        const std::string errors = StopErrorCapture();
        EXPECT_EQ(WallColours, DEFAULT_WALL_COLOURS);
        EXPECT_EQ(errors, std::string(SETTINGS_PATH) + ": cannot be opened (" + c.reason +
                              "); the default wall colours are used and the file is left as it is\n");
        const fs::file_status after = fs::symlink_status(SETTINGS_PATH);
        EXPECT_EQ(after.type(), before.type());
        EXPECT_EQ(after.permissions(), before.permissions());
        EXPECT_TRUE(NoTemporaryLeft());
        EXPECT_EQ(fs::is_symlink(after) ? fs::read_symlink(SETTINGS_PATH) : fs::path(), linkBefore);
        fs::remove(SETTINGS_PATH);
    }
}

TEST_F(SettingsTest, SaveWritesEveryValueInFullAndLoadsBackTheSame) {
    WallColours = {-1, 300, 0, 255, INT32_MAX, INT32_MIN};
    SaveSettings();
    EXPECT_EQ(ReadFile(SETTINGS_PATH), "-1\n300\n0\n255\n2147483647\n-2147483648\n");
    Colours saved = WallColours;
    WallColours = {0, 0, 0, 0, 0, 0};
    LoadSettings();
    EXPECT_EQ(WallColours, saved);
}

// The settings save over a link (here to a setuid program of the player's)
// writes a plain new settings file and leaves the program as it was.
TEST_F(SettingsTest, SaveOverALinkWritesAPlainFileAndLeavesWhatItLedTo) {
    WriteFile("program", "#!/bin/sh\n");
    ASSERT_EQ(chmod("program", 04755), 0);
    fs::create_symlink("../program", SETTINGS_PATH);
    const mode_t mask = umask(022);
    WallColours = {1, 2, 3, 4, 5, 6};
    SaveSettings();
    umask(mask);
    EXPECT_FALSE(fs::is_symlink(SETTINGS_PATH));
    EXPECT_EQ(ReadFile(SETTINGS_PATH), "1\n2\n3\n4\n5\n6\n");
    struct stat info {};
    ASSERT_EQ(stat(SETTINGS_PATH, &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(info.st_uid, geteuid());
    ASSERT_EQ(stat("program", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 04755u);
    EXPECT_EQ(ReadFile("program"), "#!/bin/sh\n");
    EXPECT_TRUE(NoTemporaryLeft());
}
