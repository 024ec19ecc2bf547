// F12's screenshots: numbered BMP files that never replace one another.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "base/screen.h"
#include "platform/desktop/screenshot.h"
#include "support/fixture.h"

namespace {

class ScreenshotTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        // Something to recognise: red top half, blue bottom half, a green dot.
        SDL_Rect top{0, 0, 320, 120};
        SDL_FillRect(screen, &top, SDL_MapRGB(screen->format, 255, 0, 0));
        SDL_Rect bottom{0, 120, 320, 120};
        SDL_FillRect(screen, &bottom, SDL_MapRGB(screen->format, 0, 0, 255));
        SDL_Rect dot{17, 200, 1, 1};
        SDL_FillRect(screen, &dot, SDL_MapRGB(screen->format, 0, 255, 0));
    }

    // The number of pixels of the saved picture that differ from the screen.
    static int DifferingPixels(const char* path) {
        SDL_Surface* loaded = SDL_LoadBMP(path);
        if (loaded == nullptr) return -1;
        SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_BlitSurface(loaded, nullptr, picture, nullptr);
        int differing = loaded->w == 320 && loaded->h == 240 ? 0 : 320 * 240;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) differing += PixelRgb(picture, x, y) != PixelRgb(screen, x, y);
        }
        SDL_FreeSurface(picture);
        SDL_FreeSurface(loaded);
        return differing;
    }

    // Ends a capture: the screenshot lines are the game's own, so they go
    // to standard error and standard output stays as it was.
    static std::string StopErrors() {
        std::string errors = StopErrorCapture();
        EXPECT_EQ(StopCapture(), "");
        return errors;
    }
};

}  // namespace

TEST_F(ScreenshotTest, SavesTheScreenUnderTheFirstFreeNumberAndSaysSo) {
    StartCapture();
    StartErrorCapture();
    EXPECT_EQ(SaveScreenshot(screen), 1);
    EXPECT_EQ(StopErrors(), "Screenshot saved: quorvel-shot-001.bmp\n");
    EXPECT_EQ(DifferingPixels("quorvel-shot-001.bmp"), 0);

    StartCapture();
    StartErrorCapture();
    EXPECT_EQ(SaveScreenshot(screen), 2);
    EXPECT_EQ(StopErrors(), "Screenshot saved: quorvel-shot-002.bmp\n");
    EXPECT_EQ(DifferingPixels("quorvel-shot-002.bmp"), 0);
}

TEST_F(ScreenshotTest, NeverWritesOverAFileThatIsThere) {
    WriteFile("quorvel-shot-001.bmp", "mine");
    WriteFile("quorvel-shot-002.bmp", "mine too");
    WriteFile("quorvel-shot-004.bmp", "and this");
    StartCapture();
    StartErrorCapture();
    EXPECT_EQ(SaveScreenshot(screen), 3);
    EXPECT_EQ(SaveScreenshot(screen), 5);
    EXPECT_EQ(StopErrors(), "Screenshot saved: quorvel-shot-003.bmp\nScreenshot saved: quorvel-shot-005.bmp\n");
    EXPECT_EQ(ReadFile("quorvel-shot-001.bmp"), "mine");
    EXPECT_EQ(ReadFile("quorvel-shot-002.bmp"), "mine too");
    EXPECT_EQ(ReadFile("quorvel-shot-004.bmp"), "and this");
    EXPECT_EQ(DifferingPixels("quorvel-shot-003.bmp"), 0);
}

TEST_F(ScreenshotTest, AFailureSaysWhyInOneLineAndLeavesNoFile) {
    // A folder that is gone cannot take a file, whoever the user is.
    std::filesystem::create_directory("gone");
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir("../gone"), 0);
    StartCapture();
    StartErrorCapture();
    EXPECT_EQ(SaveScreenshot(screen), 0);
    std::string printed = StopErrors();
    EXPECT_EQ(printed, "Screenshot not saved: writing quorvel-shot-001.bmp.new: No such file or directory\n");
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    EXPECT_FALSE(FileExists("quorvel-shot-001.bmp"));

    StartCapture();
    StartErrorCapture();
    EXPECT_EQ(SaveScreenshot(nullptr), 0);
    EXPECT_EQ(StopErrors(), "Screenshot not saved: nothing has been shown yet\n");
}

// A write that fails names its real cause, and leaves neither the picture
// nor a part of it behind.
TEST_F(ScreenshotTest, AFailedWriteSaysItsCauseAndLeavesNoFile) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* cause;
    };
    const Case cases[] = {
        {"disk full", [] { std::filesystem::create_symlink("/dev/full", "quorvel-shot-001.bmp.new"); },
         "No space left on device"},
        {"file size limit",
         [] {
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 4096;
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         "File too large"},
    };
    const sighandler_t oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // as the game runs
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        StartErrorCapture();
        const int number = SaveScreenshot(screen);
        const std::string printed = StopErrorCapture();
        setrlimit(RLIMIT_FSIZE, &unlimited);
        EXPECT_EQ(number, 0);
        EXPECT_EQ(printed, std::string("Screenshot not saved: writing quorvel-shot-001.bmp.new: ") + c.cause + "\n");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("quorvel-shot-001.bmp")));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("quorvel-shot-001.bmp.new")));
    }
    std::signal(SIGXFSZ, oldHandler);
}

TEST_F(ScreenshotTest, WhenEveryNumberIsTakenNothingIsSaved) {
    for (int n = 1; n <= MAX_SCREENSHOTS; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "quorvel-shot-%03d.bmp", n);
        WriteFile(name, "");
    }
    StartCapture();
    StartErrorCapture();
    EXPECT_EQ(SaveScreenshot(screen), 0);
    EXPECT_EQ(StopErrors(), "Screenshot not saved: quorvel-shot-001.bmp to quorvel-shot-999.bmp all exist\n");
    EXPECT_EQ(ReadFile("quorvel-shot-999.bmp"), "");
}
