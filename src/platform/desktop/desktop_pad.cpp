#include "platform/desktop/desktop_pad.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "platform/shared/padmap.h"

namespace {

constexpr const char* CONTROLLER_HINT = "SDL12COMPAT_USE_GAME_CONTROLLERS";
constexpr Uint8 FIRST_COMPAT_PATCH = 50;  // sdl12-compat reports 1.2.50 and up
constexpr const char* SDL2_LIBRARY = "libSDL2-2.0.so.0";
constexpr Uint32 SDL2_INIT_GAMECONTROLLER = 0x2000;  // SDL2's value, not SDL 1.2's

// The few SDL2 calls the pad needs, from the copy sdl12-compat loaded.
using InitSubSystemCall = int (*)(Uint32);
using NumJoysticksCall = int (*)();
using GetErrorCall = const char* (*)();
InitSubSystemCall sdl2InitSubSystem = nullptr;
NumJoysticksCall sdl2NumJoysticks = nullptr;
GetErrorCall sdl2GetError = nullptr;

bool controllerHintOurs = false;  // the hint was set here, not by the user
bool padTranslated = false;       // joystick 0 has the game-controller layout
int sdl2PadsSeen = 0;             // SDL2's count of joysticks when last listed
PadState padState;
PadEvents padEvents{};            // handheld events made from the pad, not yet handed out
int padEventsTaken = 0;

bool IsCompat() {
    return SDL_Linked_Version()->patch >= FIRST_COMPAT_PATCH;
}

// Finds SDL2 only if it is already loaded: with another SDL 1.2 there is no
// SDL2 to start, and none is loaded here.
void FindSdl2() {
    if (!IsCompat()) return;
    void* library = dlopen(SDL2_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return;
    sdl2InitSubSystem = reinterpret_cast<InitSubSystemCall>(dlsym(library, "SDL_InitSubSystem"));
    sdl2NumJoysticks = reinterpret_cast<NumJoysticksCall>(dlsym(library, "SDL_NumJoysticks"));
    sdl2GetError = reinterpret_cast<GetErrorCall>(dlsym(library, "SDL_GetError"));
    if (sdl2InitSubSystem == nullptr || sdl2NumJoysticks == nullptr || sdl2GetError == nullptr) {
        sdl2InitSubSystem = nullptr;
        sdl2NumJoysticks = nullptr;
    }
}

// After the joysticks are listed: with the hint on, only game controllers
// are. When the hint is ours and none is, list again for plain joysticks,
// which keep their own numbering.
void ChooseLayout() {
    bool controllers = IsCompat() && ControllerHintOn(std::getenv(CONTROLLER_HINT));
    if (controllers && controllerHintOurs && SDL_NumJoysticks() == 0) {
        setenv(CONTROLLER_HINT, "0", 1);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        unsetenv(CONTROLLER_HINT);
        controllers = false;
    }
    padTranslated = controllers;
}

void PrintPadLine() {
    if (SDL_NumJoysticks() == 0) {
        std::fprintf(stderr, "Gamepad: none\n");
        return;
    }
    const char* name = SDL_JoystickName(0);
    std::fprintf(stderr, "Gamepad: %s (%s)\n", name != nullptr ? name : "unnamed",
                 padTranslated ? "game controller" : "plain joystick, buttons by their numbers");
}

}  // namespace

void PadBeforeVideo() {
    // sdl12-compat reads its hints from the environment; keep what the user set.
    if (std::getenv(CONTROLLER_HINT) == nullptr) {
        setenv(CONTROLLER_HINT, "1", 1);
        controllerHintOurs = true;
    }
}

void PadVideoReady() {
    FindSdl2();
    if (sdl2InitSubSystem != nullptr && sdl2InitSubSystem(SDL2_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "Gamepad: game controllers could not be started (%s); they may not respond\n",
                     sdl2GetError());
    }
    ChooseLayout();
    if (sdl2NumJoysticks != nullptr) sdl2PadsSeen = sdl2NumJoysticks();
    PrintPadLine();
}

bool PadPassesEvent(const SDL_Event& event) {
    if (!padTranslated) return true;
    switch (event.type) {
        case SDL_JOYAXISMOTION:
        case SDL_JOYBALLMOTION:
        case SDL_JOYHATMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            break;
        default:
            return true;
    }
    // A controller's own numbers never reach the game: each of its events
    // gives the handheld events it stands for, none or up to two.
    padEvents = TranslatePadEvent(&padState, event);
    padEventsTaken = 0;
    return false;
}

bool PadNextEvent(SDL_Event* event) {
    if (padEventsTaken >= padEvents.count) return false;
    *event = padEvents.events[static_cast<size_t>(padEventsTaken++)];
    return true;
}

void PadCheckConnection() {
    if (sdl2NumJoysticks == nullptr) return;
    const int pads = sdl2NumJoysticks();
    if (pads == sdl2PadsSeen) return;
    // SDL lets go of the buttons of a pad that is pulled out, and those
    // releases have already come through; the new list starts afresh.
    sdl2PadsSeen = pads;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (controllerHintOurs) setenv(CONTROLLER_HINT, "1", 1);
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    ChooseLayout();
    SDL_JoystickOpen(0);  // stays open, as the first one does
    PrintPadLine();
}
