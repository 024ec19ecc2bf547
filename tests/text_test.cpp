#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <cstdint>
#include <cstring>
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

// What a refused font must come to: one line on standard error naming the
// font and the reason, no current font, and text drawing nothing.
void ExpectFontRefused(const std::string& errors, const std::string& reason, const char* text) {
    EXPECT_EQ(currentFont, nullptr);
    EXPECT_EQ(errors.rfind("Quorvel/arial.ttf: cannot use the font (", 0), 0u) << errors;
    EXPECT_NE(errors.find(reason), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    FillScreen(BLACK);
    DrawText(screen, text, 0, 0, 255, 255, 255);
    EXPECT_TRUE(RectIs(screen, 0, 0, 320, 240, BLACK));
}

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
        ExpectFontRefused(StopErrorCapture(), c.reason, "nothing");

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

namespace {

uint32_t Big16(const std::string& bytes, size_t at) {
    return uint32_t{static_cast<unsigned char>(bytes[at])} << 8 | static_cast<unsigned char>(bytes[at + 1]);
}

uint32_t Big32(const std::string& bytes, size_t at) {
    return Big16(bytes, at) << 16 | Big16(bytes, at + 2);
}

void PutBig16(std::string* bytes, size_t at, uint32_t value) {
    (*bytes)[at] = static_cast<char>(value >> 8);
    (*bytes)[at + 1] = static_cast<char>(value);
}

void PutBig32(std::string* bytes, size_t at, uint32_t value) {
    PutBig16(bytes, at, value >> 16);
    PutBig16(bytes, at + 2, value & 0xFFFF);
}

// Where the TrueType table tag starts in font.
size_t TableAt(const std::string& font, const char* tag) {
    const uint32_t tables = Big16(font, 4);
    for (uint32_t n = 0; n < tables; ++n) {
        if (font.compare(12 + 16 * n, 4, tag) == 0) return Big32(font, 12 + 16 * n + 8);
    }
    ADD_FAILURE() << "no " << tag << " table";
    return 0;
}

std::string WithUnitsPerEm(std::string font, uint32_t unitsPerEm) {
    PutBig16(&font, TableAt(font, "head") + 18, unitsPerEm);
    return font;
}

// The font with the outlines of the given characters emptied, as a damaged
// file may hold them: each still has its place in the character map.
std::string WithoutOutlines(std::string font, const char* characters) {
    TTF_Font* open = TTF_OpenFont("Quorvel/arial.ttf", 12);
    EXPECT_NE(open, nullptr);
    const bool longOffsets = Big16(font, TableAt(font, "head") + 50) != 0;
    const size_t loca = TableAt(font, "loca");
    std::vector<uint32_t> glyphs;
    for (const char* c = characters; *c != '\0'; ++c) {
        glyphs.push_back(static_cast<uint32_t>(TTF_GlyphIsProvided(open, static_cast<unsigned char>(*c))));
        EXPECT_NE(glyphs.back(), 0u) << *c;
    }
    // From the last glyph back, so that each starts where the next, already emptied, does.
    std::sort(glyphs.rbegin(), glyphs.rend());
    for (uint32_t glyph : glyphs) {
        // The glyph ends where it starts: no outline.
        if (longOffsets) PutBig32(&font, loca + 4 * glyph, Big32(font, loca + 4 * (glyph + 1)));
        else PutBig16(&font, loca + 2 * glyph, Big16(font, loca + 2 * (glyph + 1)));
    }
    TTF_CloseFont(open);
    return font;
}

// The font with every glyph's advance set to nothing, so that its kerning
// alone moves the pen, and moves it back for pairs such as "Yo".
std::string WithoutAdvances(std::string font) {
    const uint32_t metrics = Big16(font, TableAt(font, "hhea") + 34);
    const size_t hmtx = TableAt(font, "hmtx");
    for (uint32_t glyph = 0; glyph < metrics; ++glyph) PutBig16(&font, hmtx + 4 * glyph, 0);
    return font;
}

}  // namespace

// A font that opens but cannot draw every character of the game's texts,
// draws them dot-sized or huge, or spaces them so that a text would be
// written outside its own picture, is refused in one line, and no text is drawn.
TEST_F(TextTest, AFontThatCannotDrawTheGamesTextsIsRefused) {
    const std::string good = ReadFile("Quorvel/arial.ttf");
    struct Case {
        const char* name;
        std::string font;
        const char* reason;
    };
    const Case cases[] = {
        {"lost its digits", WithoutOutlines(good, "0123456789"), "it cannot draw \"0123456789\""},
        {"lost 'V' and ':' (the stats' \"View:\")", WithoutOutlines(good, "V:"), "it cannot draw \":V\""},
        {"units per em 16384: dot-sized", WithUnitsPerEm(good, 16384), "too small to read"},
        {"units per em 64: huge", WithUnitsPerEm(good, 64), "far too large"},
        {"no advances: kerning sends the pen back", WithoutAdvances(good), "left of where the text starts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Uint8 size : {PLAY_FONT_SIZE, MENU_FONT_SIZE, WIN_FONT_SIZE}) {
            SCOPED_TRACE(static_cast<int>(size));
            WriteFile("Quorvel/arial.ttf", c.font);
            StartErrorCapture();
            SetFontSize(size);
            ExpectFontRefused(StopErrorCapture(), c.reason, "0123 View:");
            WriteFile("Quorvel/arial.ttf", good);  // so that the next size is reported anew
            SetFontSize(size);
            ASSERT_NE(currentFont, nullptr);
        }
    }
}

// Every text the game draws holds only characters the font check tries: the
// string literals of the menu's tables and of every call that draws a text.
TEST(GameCharacters, CoverEveryTextTheGameDraws) {
    const std::string source = QUORVEL_SOURCE_DIR;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source + "/src")) {
        const std::string file = std::filesystem::relative(entry.path(), source).string();
        if (entry.path().extension() == ".cpp" && file != "src/base/text.cpp") files.push_back(file);
    }
    const std::string menuTables = "src/menu/menu_tables.h";
    files.push_back(menuTables);
    const std::regex literal("\"((?:[^\"\\\\]|\\\\.)*)\"");
    int texts = 0;
    for (const std::string& file : files) {
        std::ifstream in(source + "/" + file);
        ASSERT_TRUE(in) << file;
        std::string line;
        const bool everyLiteral = file == menuTables || file == "src/menu/menu.cpp";
        while (std::getline(in, line)) {
            if (line.find("#include") != std::string::npos) continue;
            if (!everyLiteral && line.find("DrawText(") == std::string::npos) continue;
            for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it) {
                const std::string text = (*it)[1];
                ++texts;
                for (char c : text) {
                    EXPECT_NE(std::strchr(GAME_CHARACTERS, c), nullptr) << file << ": '" << c << "' in \"" << text << "\"";
                }
            }
        }
    }
    EXPECT_GE(texts, 40);  // the tables were found
    for (char c : std::string("-0123456789")) EXPECT_NE(std::strchr(GAME_CHARACTERS, c), nullptr);  // DrawNumber
}
