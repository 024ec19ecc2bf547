#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/controls.h"
#include "base/screen.h"
#include "base/settings.h"
#include "base/text.h"
#include "platform/scripted/scripted.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SERIAL_LINE = "If you can read this then your Serial Cable is working!\n";

// A 32-bit copy of surface, which PixelRgb can read.
SDL_Surface* Copy32Bits(SDL_Surface* surface) {
    SDL_Surface* copy = SDL_CreateRGBSurface(SDL_SWSURFACE, surface->w, surface->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (copy != nullptr) SDL_BlitSurface(surface, nullptr, copy, nullptr);
    return copy;
}

SDL_Surface* LoadAs32Bits(const char* path) {
    SDL_Surface* picture = SDL_LoadBMP(path);
    if (picture == nullptr) return nullptr;
    SDL_Surface* copy = Copy32Bits(picture);
    SDL_FreeSurface(picture);
    return copy;
}

// GameMain brings SDL up itself, in a game folder holding every built asset.
using StartupTest = GameRunTest;

}  // namespace

TEST_F(StartupTest, WithEveryAssetPrintsOneLineShowsTheSplashAndGoesOnAfterAPress) {
    SDL_Surface* splash = LoadAs32Bits("Quorvel/splash.bmp");
    ASSERT_NE(splash, nullptr);
    SDL_Surface* frame = nullptr;
    // The press leaves the splash; Escape then leaves the menu.
    ScriptStart({{Press(0), Release(0)}, {KeyDown(SDLK_ESCAPE)}});
    ScriptOnPresent([&](SDL_Surface* surface, int present) {
        if (present == 0) frame = Copy32Bits(surface);
    });
    StartCapture();
    StartErrorCapture();
    int status = RunGame();
    std::string errors = StopErrorCapture();
    std::string printed = StopCapture();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed, SERIAL_LINE);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(ScriptPresents(), 2);  // the splash and one pass of the menu
    EXPECT_EQ(ScriptEventsLeft(), 0u);
    for (int k = 0; k < ARROW_COUNT; ++k) EXPECT_NE(arrowImages[k], nullptr) << "arrow " << k + 1;
    EXPECT_EQ(ReadFile(SETTINGS_PATH), "108\n0\n2\n185\n0\n3\n");
    EXPECT_EQ(WallColours, DEFAULT_WALL_COLOURS);

    ASSERT_NE(frame, nullptr);
    // Above the prompt and left of it the splash picture shows unchanged.
    int differing = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (y >= 200 && x >= 75) continue;
            if (PixelRgb(frame, x, y) != PixelRgb(splash, x, y)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    // The prompt: white text on the dark floor from (75, 200) on.
    EXPECT_TRUE(RectIs(splash, 75, 200, 245, 30, 0x000000)) << "the prompt's place on the splash is dark";
    int white = 0;
    for (int y = 200; y < 230; ++y) {
        for (int x = 75; x < 320; ++x) white += PixelRgb(frame, x, y) == 0xFFFFFF;
    }
    EXPECT_GT(white, 100);
    SDL_FreeSurface(frame);
    SDL_FreeSurface(splash);
}

// Every way out of the game is the same one: the backdrop and the font are
// released, the font library is shut down, and the program ends through the
// platform with status 0 (there is no system menu to hand over to).
TEST_F(StartupTest, EveryWayOutReleasesTheGameAndEndsWithStatusZero) {
    struct WayOut {
        const char* name;
        std::vector<Drain> drains;
        int presents;
    };
    const WayOut waysOut[] = {
        {"Escape at the splash", {{}, {KeyDown(SDLK_ESCAPE)}}, 1},
        {"Clear at the splash", {{KeyDown(SDLK_CLEAR)}}, 1},
        {"Quit on the main menu", {{Press(BUTTON_B)}, {Press(BUTTON_UP)}, {Press(BUTTON_B)}}, 3},
        {"Y on the main menu", {{Press(BUTTON_B)}, {Press(BUTTON_Y)}}, 2},
        {"Escape on the main menu", {{Press(BUTTON_B)}, {KeyDown(SDLK_ESCAPE)}}, 2},
    };
    for (const WayOut& way : waysOut) {
        SCOPED_TRACE(way.name);
        WriteFile(SETTINGS_PATH, "1 2 3 4 5 6");
        ScriptStart(way.drains);
        StartCapture();
        const int status = RunGame();
        EXPECT_EQ(StopCapture(), SERIAL_LINE);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ScriptPresents(), way.presents);
        EXPECT_EQ(ScriptEventsLeft(), 0u);
        EXPECT_EQ(backdrop, nullptr);
        EXPECT_EQ(currentFont, nullptr);
        EXPECT_FALSE(TTF_WasInit());
        EXPECT_EQ(ReadFile(SETTINGS_PATH), "1 2 3 4 5 6");
        EXPECT_EQ(WallColours, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
        // The next run starts SDL afresh, as a new process would.
        for (SDL_Surface*& arrow : arrowImages) {
            SDL_FreeSurface(arrow);
            arrow = nullptr;
        }
        SDL_Quit();
    }
}

TEST_F(StartupTest, AMissingArrowIsNamedOnceAndTheGameRuns) {
    fs::remove("Quorvel/arrow7.bmp");
    ScriptStart({{Press(13)}, {KeyDown(SDLK_ESCAPE)}});
    StartCapture();
    StartErrorCapture();
    int status = RunGame();
    std::string errors = StopErrorCapture();
    std::string printed = StopCapture();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(arrowImages[6], nullptr);
    for (int k = 0; k < ARROW_COUNT; ++k) {
        if (k != 6) {
            EXPECT_NE(arrowImages[k], nullptr) << "arrow " << k + 1;
        }
    }
    EXPECT_EQ(printed, SERIAL_LINE);
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    EXPECT_NE(errors.find("Quorvel/arrow7.bmp"), std::string::npos) << errors;
}

TEST_F(StartupTest, AMissingSplashLeavesThePromptOnBlack) {
    fs::remove("Quorvel/splash.bmp");
    int promptPixels = -1;
    bool restBlack = false;
    ScriptStart({{Press(13)}, {KeyDown(SDLK_ESCAPE)}});
    ScriptOnPresent([&](SDL_Surface* surface, int present) {
        if (present != 0) return;
        promptPixels = CountNot(surface, 75, 200, 245, 40, 0x000000);
        restBlack = RectIs(surface, 0, 0, 320, 200, 0x000000) && RectIs(surface, 0, 200, 75, 40, 0x000000);
    });
    StartCapture();
    StartErrorCapture();
    EXPECT_EQ(RunGame(), 0);
    std::string errors = StopErrorCapture();
    EXPECT_EQ(StopCapture(), SERIAL_LINE);
    EXPECT_GT(promptPixels, 100);
    EXPECT_TRUE(restBlack);
    EXPECT_NE(errors.find("Quorvel/splash.bmp"), std::string::npos) << errors;
}
