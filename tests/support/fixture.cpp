#include "support/fixture.h"

#include <SDL_ttf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/screen.h"
#include "base/settings.h"
#include "base/text.h"
#include "platform/scripted/scripted.h"
#include "shell/game.h"

namespace fs = std::filesystem;

void GameFolderTest::SetUp() {
    char pattern[] = "/tmp/quorvel-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    oldDirectory_ = fs::current_path().string();
    fs::create_directory(folder_ + "/Quorvel");
    fs::current_path(folder_);
    if (withFont_) CopyFromGame("Quorvel/arial.ttf");
}

void GameFolderTest::TearDown() {
    StopCapture();
    StopErrorCapture();
    fs::current_path(oldDirectory_);
    std::error_code ignored;
    fs::permissions(folder_ + "/Quorvel", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
}

void GameFolderTest::WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string GameFolderTest::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool GameFolderTest::FileExists(const std::string& path) {
    return fs::exists(path);
}

void GameFolderTest::CopyFromGame(const std::string& path) {
    fs::copy_file(std::string(QUORVEL_GAME_DIR) + "/" + path, path, fs::copy_options::overwrite_existing);
}

namespace {

// Closes the font, the font library and SDL, whatever a test left open.
void ReleaseFontAndVideo() {
    if (currentFont != nullptr) TTF_CloseFont(currentFont);
    currentFont = nullptr;
    if (TTF_WasInit()) TTF_Quit();
    screen = nullptr;
    SDL_Quit();
}

}  // namespace

void GameRunTest::SetUp() {
    GameFolderTest::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    for (int k = 1; k <= ARROW_COUNT; ++k) CopyFromGame("Quorvel/arrow" + std::to_string(k) + ".bmp");
    CopyFromGame("Quorvel/splash.bmp");
    CopyFromGame("Quorvel/screenshot.bmp");
    WallColours = {0, 0, 0, 0, 0, 0};
}

int GameRunTest::RunGame() {
    try {
        GameMain();
    } catch (const ScriptQuit& quit) {
        return quit.status;
    }
}

void GameRunTest::TearDown() {
    for (SDL_Surface*& arrow : arrowImages) {
        SDL_FreeSurface(arrow);
        arrow = nullptr;
    }
    SDL_FreeSurface(backdrop);
    backdrop = nullptr;
    ReleaseFontAndVideo();
    GameFolderTest::TearDown();
}

void VideoTest::SetUp() {
    GameFolderTest::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    screen = SDL_SetVideoMode(320, 240, 32, 0);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    ASSERT_EQ(screen->format->BitsPerPixel, 32);
    TTF_Init();
}

void VideoTest::TearDown() {
    ReleaseFontAndVideo();
    GameFolderTest::TearDown();
}

Uint32 PixelRgb(SDL_Surface* surface, int x, int y) {
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
}

int CountNot(SDL_Surface* surface, int x, int y, int w, int h, Uint32 rgb) {
    int count = 0;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            if (PixelRgb(surface, i, j) != rgb) ++count;
        }
    }
    return count;
}

bool RectIs(SDL_Surface* surface, int x, int y, int w, int h, Uint32 rgb) {
    return CountNot(surface, x, y, w, h, rgb) == 0;
}

namespace {

bool capturing = false;  // a test that failed mid-capture must not break the next one
bool capturingErrors = false;

}  // namespace

void StartCapture() {
    if (capturing) StopCapture();
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    capturing = true;
}

std::string StopCapture() {
    if (!capturing) return "";
    std::fflush(stdout);
    capturing = false;
    return ::testing::internal::GetCapturedStdout();
}

void StartErrorCapture() {
    if (capturingErrors) StopErrorCapture();
    std::fflush(stderr);
    ::testing::internal::CaptureStderr();
    capturingErrors = true;
}

std::string StopErrorCapture() {
    if (!capturingErrors) return "";
    std::fflush(stderr);
    capturingErrors = false;
    return ::testing::internal::GetCapturedStderr();
}
