// The desktop stand-in for the handheld: keys and game controllers as buttons,
// a window that can be closed, made full screen and saved as a picture, and a
// steady pass rate.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/platform.h"
#include "base/version.h"
#include "platform/desktop/desktop_icon.h"
#include "platform/desktop/desktop_pad.h"
#include "platform/desktop/desktop_present.h"
#include "platform/desktop/fullscreen_memory.h"
#include "platform/desktop/hotkeys.h"
#include "platform/desktop/screenshot.h"
#include "platform/shared/keymap.h"
#include "shell/exit.h"

namespace {

constexpr Uint32 PASSES_PER_SECOND = 60;
constexpr Uint32 IDLE_MILLISECONDS = 5;
constexpr const char* FULLSCREEN_VARIABLE = "QUORVEL_FULLSCREEN";

Uint32 pacingStart = 0;   // SDL ticks when the current run of steady passes began
Uint32 pacedPasses = 0;   // passes presented since pacingStart

HotkeyState hotkeyState;
SDL_Surface* lastPresented = nullptr;

// Switches between the window and full screen; true when it switched.
bool ToggleFullscreen() {
    SDL_Surface* video = SDL_GetVideoSurface();
    if (video == nullptr || SDL_WM_ToggleFullScreen(video) == 0) {
        std::fprintf(stderr, "Full screen could not be switched: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

// A switch by the player's hot key is kept for the next start.
void SwitchAndRemember() {
    if (!ToggleFullscreen()) return;
    SDL_Surface* video = SDL_GetVideoSurface();
    RememberFullscreen((video->flags & SDL_FULLSCREEN) != 0);
}

// Carries out a hot key; true when the key event is the game's to see.
bool PassesHotkeys(const SDL_Event& event) {
    switch (ClassifyKey(&hotkeyState, event.key)) {
        case HotkeyAction::ToggleFullscreen: SwitchAndRemember(); return false;
        case HotkeyAction::Screenshot: SaveScreenshot(lastPresented); return false;
        case HotkeyAction::Swallow: return false;
        case HotkeyAction::PassThrough: return true;
    }
    return true;
}

// Without a display SDL falls back on a video driver that shows nothing. A
// game nobody can see would wait at its splash screen for ever, so unless the
// user asked for such a driver, the game says so and stops.
bool WindowInvisible() {
    char driver[32] = "";
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr) return false;
    const bool headless = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    return headless && std::getenv("SDL_VIDEODRIVER") == nullptr;
}

}  // namespace

void PlatformBeforeVideo() {
    // sdl12-compat reads its hints from the environment; keep what the user set.
    ChoosePresentPath();
    // The window's class (X11) and application id (Wayland) name the desktop
    // entry, so that a dock shows the window under the entry's name and icon.
    setenv("SDL_VIDEO_X11_WMCLASS", DESKTOP_ENTRY_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", DESKTOP_ENTRY_ID, 0);
    PadBeforeVideo();
}

void PlatformVideoReady() {
    if (WindowInvisible()) {
        std::fputs("Quorvel! 3D: no display to open a window on (is DISPLAY set?); start it from a desktop session.\n",
                   stderr);
        PlatformQuit(1);
    }
    SDL_WM_SetCaption("Quorvel! 3D", "Quorvel! 3D");
    SetWindowIcon();
    // Full screen from the start when a handheld's launcher (or a player)
    // asks for it, or when the player left the last run in full screen; F11
    // and Alt+Return still switch it back and forth.
    const char* fullscreen = std::getenv(FULLSCREEN_VARIABLE);
    const bool asked = fullscreen != nullptr && std::strcmp(fullscreen, "1") == 0;
    if (asked || RememberedFullscreen()) ToggleFullscreen();
    PadVideoReady();
}

int PlatformPollEvent(SDL_Event* event) {
    for (;;) {
        if (PadNextEvent(event)) return 1;
        if (!SDL_PollEvent(event)) {
            PadCheckConnection();
            return 0;
        }
        if (event->type == SDL_QUIT) {
            QuitGame();  // the close button: leave as a quit does
        }
        if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) {
            if (!PassesHotkeys(*event)) continue;
            TranslateKeyEvent(event);
            return 1;
        }
        if (PadPassesEvent(*event)) return 1;
    }
}

void PlatformPresent(SDL_Surface* surface) {
    lastPresented = surface;
    SDL_Flip(surface);
    // Each pass is due at pacingStart + n / 60 s. A pass that comes late by
    // more than a few frames starts a new run instead of racing to catch up.
    Uint32 now = SDL_GetTicks();
    ++pacedPasses;
    Uint32 due = pacingStart + pacedPasses * 1000 / PASSES_PER_SECOND;
    if (pacedPasses == PASSES_PER_SECOND) {
        // Rebase once a second so the sums stay small.
        pacingStart += 1000;
        pacedPasses = 0;
    }
    if (now > due + 100 || due > now + 100) {
        pacingStart = now;
        pacedPasses = 0;
        return;
    }
    if (due > now) SDL_Delay(due - now);
}

void PlatformIdle() {
    SDL_Delay(IDLE_MILLISECONDS);
}

void PlatformQuit(int status) {
    SDL_Quit();
    std::exit(status);
}
