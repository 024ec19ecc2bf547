// Shared test fixtures: a throw-away game folder to run in, a video surface
// from the dummy driver, and ways to look at pixels and at what the game prints.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs each test in a fresh, empty temporary folder holding "Quorvel/".
// The font is copied in when withFont is set. The folder is removed after.
class GameFolderTest : public ::testing::Test {
protected:
    explicit GameFolderTest(bool withFont = true) : withFont_(withFont) {}
    void SetUp() override;
    void TearDown() override;

    // Writes text to path (relative to the game folder).
    static void WriteFile(const std::string& path, const std::string& text);
    static std::string ReadFile(const std::string& path);
    static bool FileExists(const std::string& path);
    // Copies a file of the built game folder (for example "Quorvel/arrow1.bmp").
    static void CopyFromGame(const std::string& path);

    std::string folder_;
    std::string oldDirectory_;
    bool withFont_;
};

// A game folder holding every built picture, for whole runs of GameMain,
// which brings SDL up itself (with the dummy driver). Releases whatever a run
// leaves behind, however it ended.
class GameRunTest : public GameFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs GameMain to its end, which is always PlatformQuit, and returns the
    // status the game ended with.
    static int RunGame();
};

// A game folder plus SDL with the dummy driver and the 320x240 32-bit screen
// in the global `screen`.
class VideoTest : public GameFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The pixel at (x, y) of a 32-bit surface, as 0xRRGGBB.
Uint32 PixelRgb(SDL_Surface* surface, int x, int y);

// True when every pixel of the rectangle has the colour rgb (0xRRGGBB).
bool RectIs(SDL_Surface* surface, int x, int y, int w, int h, Uint32 rgb);

// Number of pixels in the rectangle whose colour differs from rgb.
int CountNot(SDL_Surface* surface, int x, int y, int w, int h, Uint32 rgb);

// Captures what the code under test writes to standard output.
void StartCapture();
std::string StopCapture();

// Captures what the code under test writes to standard error.
void StartErrorCapture();
std::string StopErrorCapture();
