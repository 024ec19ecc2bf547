#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/screen.h"
#include "base/text.h"
#include "support/fixture.h"

namespace {

constexpr Uint32 BLACK = 0x000000;

void FillScreen(Uint32 rgb) {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

std::vector<Uint32> ScreenPixels() {
    std::vector<Uint32> pixels;
    for (int y = 0; y < screen->h; ++y) {
        for (int x = 0; x < screen->w; ++x) pixels.push_back(PixelRgb(screen, x, y));
    }
    return pixels;
}

// Files this process holds open; every open font keeps its file open.
int OpenFileCount() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return -1;
    while (readdir(fds) != nullptr) ++count;
    closedir(fds);
    return count;
}

class TextTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        SetFontSize(MENU_FONT_SIZE);
        ASSERT_NE(currentFont, nullptr);
        FillScreen(BLACK);
    }
};

class NoFontTest : public VideoTest {
protected:
    NoFontTest() { withFont_ = false; }
};

}  // namespace

TEST_F(TextTest, DrawNumberDrawsAllElevenCharactersOfTheSmallestInteger) {
    DrawNumber(screen, INT32_MIN, 10, 100, 255, 255, 255);
    std::vector<Uint32> number = ScreenPixels();
    EXPECT_GT(CountNot(screen, 0, 0, 320, 240, BLACK), 0);

    FillScreen(BLACK);
    DrawText(screen, "-2147483648", 10, 100, 255, 255, 255);
    EXPECT_EQ(number, ScreenPixels());

    FillScreen(BLACK);
    DrawText(screen, "-214748364", 10, 100, 255, 255, 255);
    EXPECT_NE(number, ScreenPixels());
}

TEST_F(TextTest, TextPastTheRightEdgeIsClipped) {
    // The same text drawn at x 0 shows what its first 20 columns look like.
    const char* wide = "Press B to continue";
    DrawText(screen, wide, 0, 100, 255, 255, 255);
    std::vector<Uint32> head;
    for (int y = 90; y < 140; ++y) {
        for (int x = 0; x < 20; ++x) head.push_back(PixelRgb(screen, x, y));
    }
    ASSERT_GT(CountNot(screen, 20, 90, 300, 50, BLACK), 0) << "the text is wider than 20 pixels";

    FillScreen(BLACK);
    DrawText(screen, wide, 300, 100, 255, 255, 255);
    std::vector<Uint32> drawn;
    for (int y = 90; y < 140; ++y) {
        for (int x = 300; x < 320; ++x) drawn.push_back(PixelRgb(screen, x, y));
    }
    EXPECT_EQ(drawn, head);
    EXPECT_TRUE(RectIs(screen, 0, 0, 300, 240, BLACK)) << "nothing wraps to the left";
}

TEST_F(TextTest, SetFontSizeKeepsExactlyOneFontOpen) {
    int openFiles = OpenFileCount();
    for (int i = 0; i < 200; ++i) SetFontSize(MENU_FONT_SIZE);
    EXPECT_EQ(OpenFileCount(), openFiles);
    ASSERT_NE(currentFont, nullptr);
    DrawText(screen, "still drawn", 0, 0, 255, 255, 255);
    EXPECT_GT(CountNot(screen, 0, 0, 320, 40, BLACK), 0);
}

TEST_F(TextTest, TextIsBlendedInItsColourWithNoBox) {
    FillScreen(0x204060);
    DrawText(screen, "H", 50, 50, 255, 0, 0);
    int changed = CountNot(screen, 0, 0, 320, 240, 0x204060);
    EXPECT_GT(changed, 0);
    // The top-left corner of the text box is above and left of the letter's stroke.
    EXPECT_EQ(PixelRgb(screen, 50, 50), 0x204060u);
    EXPECT_TRUE(RectIs(screen, 0, 0, 320, 50, 0x204060));
    EXPECT_TRUE(RectIs(screen, 0, 0, 50, 240, 0x204060));
    bool sawRed = false;
    for (int y = 50; y < 80; ++y) {
        for (int x = 50; x < 70; ++x) sawRed = sawRed || PixelRgb(screen, x, y) == 0xFF0000;
    }
    EXPECT_TRUE(sawRed);
}

TEST(RandomHighlightColour, CoversZeroTo254AndNever255) {
    Rgb lowest{255, 255, 255};
    Rgb highest{0, 0, 0};
    for (int i = 0; i < 100000; ++i) {
        Rgb colour = RandomHighlightColour();
        lowest = {std::min(lowest.r, colour.r), std::min(lowest.g, colour.g), std::min(lowest.b, colour.b)};
        highest = {std::max(highest.r, colour.r), std::max(highest.g, colour.g), std::max(highest.b, colour.b)};
    }
    EXPECT_EQ(highest.r, 254);
    EXPECT_EQ(highest.g, 254);
    EXPECT_EQ(highest.b, 254);
    EXPECT_EQ(lowest.r, 0);
    EXPECT_EQ(lowest.g, 0);
    EXPECT_EQ(lowest.b, 0);
}

TEST_F(NoFontTest, WithoutTheFontFileNothingIsDrawn) {
    StartCapture();
    SetFontSize(MENU_FONT_SIZE);
    StopCapture();
    EXPECT_EQ(currentFont, nullptr);
    FillScreen(0x123456);
    DrawText(screen, "no font", 0, 0, 255, 255, 255);
    DrawNumber(screen, 42, 0, 100, 255, 255, 255);
    EXPECT_TRUE(RectIs(screen, 0, 0, 320, 240, 0x123456));
}

// A font file that cannot be used leaves no current font and says why in one
// line; the good font opened again in between shows each is reported anew.
TEST_F(TextTest, AFontThatCannotDrawIsReportedAndNotUsed) {
    const std::string good = ReadFile("Quorvel/arial.ttf");
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"cut to 70000 bytes", [&] { WriteFile("Quorvel/arial.ttf", good.substr(0, 70000)); },
         "it opens but draws no letters"},
        {"not a font", [] { WriteFile("Quorvel/arial.ttf", "just some text"); }, "not a font"},
        {"FIFO", [] { mkfifo("Quorvel/arial.ttf", 0644); }, "not a regular file"},
        {"missing", [] {}, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("Quorvel/arial.ttf");
        c.make();
        StartErrorCapture();
        SetFontSize(20);
        SetFontSize(12);  // a font that stays broken is not reported again
        std::string errors = StopErrorCapture();
        EXPECT_EQ(currentFont, nullptr);
        EXPECT_EQ(errors.rfind("Quorvel/arial.ttf: cannot use the font (", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        FillScreen(BLACK);
        DrawText(screen, "nothing", 0, 0, 255, 255, 255);
        EXPECT_TRUE(RectIs(screen, 0, 0, 320, 240, BLACK));

        std::filesystem::remove("Quorvel/arial.ttf");
        WriteFile("Quorvel/arial.ttf", good);
        StartErrorCapture();
        SetFontSize(20);
        EXPECT_EQ(StopErrorCapture(), "");
        EXPECT_NE(currentFont, nullptr);
    }
}

TEST_F(TextTest, BlitImageCopiesClippedAndRefusesAMissingPicture) {
    EXPECT_LT(BlitImage(nullptr, screen, 0, 0, 0, 0, 320, 240), 0);
    EXPECT_TRUE(RectIs(screen, 0, 0, 320, 240, BLACK));

    SDL_Surface* red = SDL_CreateRGBSurface(SDL_SWSURFACE, 10, 10, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(red, nullptr);
    SDL_FillRect(red, nullptr, SDL_MapRGB(red->format, 255, 0, 0));
    EXPECT_EQ(BlitImage(red, screen, 2, 2, 315, 235, 8, 8), 0);
    SDL_FreeSurface(red);
    EXPECT_TRUE(RectIs(screen, 315, 235, 5, 5, 0xFF0000));
    EXPECT_EQ(CountNot(screen, 0, 0, 320, 240, BLACK), 25);
}
