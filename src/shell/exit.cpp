#include "shell/exit.h"

#include <SDL_ttf.h>
#include <unistd.h>

#include <cstdio>

#include "base/platform.h"
#include "base/screen.h"
#include "base/text.h"

namespace {

constexpr const char* SYSTEM_MENU_DIR = "/usr/gp2x";
constexpr const char* SYSTEM_MENU_PROGRAM = "/usr/gp2x/gp2xmenu";

}  // namespace

void QuitGame() {
    ExitToSystemMenu();
    // No system menu to go to on this platform: the game simply ends.
    PlatformQuit(0);
}

void ExitToSystemMenu() {
    // The video surface belongs to SDL, which leaves it alone when asked to
    // free it; it is released with the process.
    SDL_FreeSurface(backdrop);
    backdrop = nullptr;
    if (currentFont != nullptr) TTF_CloseFont(currentFont);
    currentFont = nullptr;
    if (TTF_WasInit()) TTF_Quit();
    std::fflush(stdout);
    if (chdir(SYSTEM_MENU_DIR) == 0) {
        execl(SYSTEM_MENU_PROGRAM, SYSTEM_MENU_PROGRAM, static_cast<char*>(nullptr));
    }
}
