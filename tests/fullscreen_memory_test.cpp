// The desktop's memory of full screen: what its file may say, where it lies,
// and a choice written and read back (the real window: e2e/fullscreen.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/fullscreen_memory.h"
#include "support/fixture.h"

namespace {

// Sets (or with null unsets) an environment variable for one test.
class Environment {
public:
    Environment(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~Environment() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

class FullscreenMemoryTest : public GameFolderTest {};

}  // namespace

TEST(FullscreenMemory, OnlyTheOneLineIsUnderstood) {
    struct Case {
        const char* text;
        bool understood, fullscreen;
    };
    for (const Case& c : {Case{"fullscreen=1\n", true, true}, Case{"fullscreen=0\n", true, false},
                          Case{"fullscreen=1", true, true}, Case{"", false, false}, Case{"fullscreen=2\n", false, false},
                          Case{"fullscreen=1\nfullscreen=0\n", false, false}, Case{"fullscreen = 1\n", false, false},
                          Case{"fullscreen=1\r\n", true, true}, Case{"fullscreen=0\r\n", true, false},
                          Case{"fullscreen=1\r", false, false}, Case{"fullscreen=1\r\r\n", false, false},
                          Case{"\x01\x02", false, false}}) {
        SCOPED_TRACE(c.text);
        bool fullscreen = !c.fullscreen;
        std::string why;
        EXPECT_EQ(ParseFullscreenMemory(c.text, &fullscreen, &why), c.understood);
        if (c.understood) {
            EXPECT_EQ(fullscreen, c.fullscreen);
        } else {
            EXPECT_NE(why, "");
        }
    }
}

TEST(FullscreenMemory, TheFileLiesInTheConfigFolder) {
    Environment home("HOME", "/home/player");
    {
        Environment config("XDG_CONFIG_HOME", "/somewhere/config");
        EXPECT_EQ(FullscreenMemoryPath(), "/somewhere/config/quorvel/desktop.conf");
    }
    for (const char* notAbsolute : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        Environment config("XDG_CONFIG_HOME", notAbsolute);
        EXPECT_EQ(FullscreenMemoryPath(), "/home/player/.config/quorvel/desktop.conf");
    }
    Environment config("XDG_CONFIG_HOME", nullptr);
    Environment noHome("HOME", nullptr);
    EXPECT_EQ(FullscreenMemoryPath(), "");
}

// Written into folders that do not exist yet and read back; a bad file is
// read as a window, with one line.
TEST_F(FullscreenMemoryTest, AChoiceIsKeptAndABadFileIgnored) {
    Environment config("XDG_CONFIG_HOME", (folder_ + "/config").c_str());
    EXPECT_FALSE(RememberedFullscreen());
    RememberFullscreen(true);
    EXPECT_EQ(ReadFile("config/quorvel/desktop.conf"), "fullscreen=1\n");
    EXPECT_FALSE(FileExists("config/quorvel/desktop.conf.new"));
    EXPECT_TRUE(RememberedFullscreen());
    RememberFullscreen(false);
    EXPECT_FALSE(RememberedFullscreen());

    WriteFile("config/quorvel/desktop.conf", "fullscreen=1\r\n");  // from another system
    EXPECT_TRUE(RememberedFullscreen());

    WriteFile("config/quorvel/desktop.conf", "fullscreen=yes please\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RememberedFullscreen());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("desktop.conf ignored"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}
