#include "shell/game.h"

#include <SDL_ttf.h>

#include <csignal>
#include <cstdio>

#include "base/pictures.h"
#include "base/platform.h"
#include "base/screen.h"
#include "base/settings.h"
#include "base/text.h"
#include "menu/menu.h"
#include "shell/exit.h"
#include "shell/input.h"

void StartUp() {
    // Past the file size limit a write then fails with "File too large",
    // which the saves report, instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    PlatformBeforeVideo();
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 32, 0);
    if (screen == nullptr) {
        std::puts("SDL_SetVideoMode screen not initialised.");
        std::fflush(stdout);
        PlatformQuit(1);  // nothing can be drawn without a screen
    }
    PlatformVideoReady();
    // A new video surface's pixels are not guaranteed to be cleared; start
    // from black so that a missing splash picture leaves the prompt on black.
    SDL_FillRect(screen, nullptr, 0);

    LoadPictures();
    backdrop = LoadPicture("Quorvel/splash.bmp");
    SDL_JoystickOpen(0);  // kept open for the whole run; the handle is not needed
    TTF_Init();
    LoadSettings();
    SetFontSize(MENU_FONT_SIZE);
    SDL_ShowCursor(SDL_DISABLE);
    std::puts("If you can read this then your Serial Cable is working!");
    std::fflush(stdout);
}

void GameMain() {
    StartUp();
    BlitImage(backdrop, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    DrawText(screen, "Press B to continue", 75, 200, 255, 255, 255);
    PlatformPresent(screen);
    WaitForButton();

    SDL_FreeSurface(backdrop);  // the splash is not shown again
    backdrop = LoadPicture("Quorvel/screenshot.bmp");

    RunMenuLoop();
    QuitGame();
}
