#include "platform/desktop_pad.h"

#include <dlfcn.h>

#include <array>
#include <bitset>
#include <cstdio>
#include <cstdlib>

#include "platform/padmap.h"

namespace {

constexpr const char* CONTROLLER_HINT = "SDL12COMPAT_USE_GAME_CONTROLLERS";
constexpr Uint8 FIRST_COMPAT_PATCH = 50;  // sdl12-compat reports 1.2.50 and up
constexpr const char* SDL2_LIBRARY = "libSDL2-2.0.so.0";
constexpr Uint32 SDL2_INIT_GAMECONTROLLER = 0x2000;  // SDL2's value, not SDL 1.2's
constexpr size_t QUEUE_SIZE = 64;
constexpr size_t BUTTON_NUMBERS = 256;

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
std::bitset<BUTTON_NUMBERS> padHeld;  // handheld buttons the pad holds down

// Handheld events made from the pad and not yet handed out.
std::array<SDL_Event, QUEUE_SIZE> queue;
size_t queueHead = 0;
size_t queueCount = 0;

void Queue(const SDL_Event& event) {
    if (queueCount == QUEUE_SIZE) return;  // cannot happen: at most 2 per event
    queue[(queueHead + queueCount) % QUEUE_SIZE] = event;
    ++queueCount;
}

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

// Lets go of every button the pad holds, so that nothing stays held when the
// pad is pulled out or replaced.
void ReleaseAll() {
    for (size_t button = 0; button < BUTTON_NUMBERS; ++button) {
        if (!padHeld[button]) continue;
        SDL_Event release{};
        release.jbutton.type = SDL_JOYBUTTONUP;
        release.jbutton.which = 0;
        release.jbutton.button = static_cast<Uint8>(button);
        release.jbutton.state = SDL_RELEASED;
        Queue(release);
    }
    padHeld.reset();
    padState = PadState{};
}

void NoteHeld(const SDL_Event& event) {
    if (event.type == SDL_JOYBUTTONDOWN) padHeld.set(event.jbutton.button);
    if (event.type == SDL_JOYBUTTONUP) padHeld.reset(event.jbutton.button);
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
    if (!padTranslated) {
        NoteHeld(event);
        return true;
    }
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
    const PadEvents made = TranslatePadEvent(&padState, event);
    for (int k = 0; k < made.count; ++k) {
        NoteHeld(made.events[static_cast<size_t>(k)]);
        Queue(made.events[static_cast<size_t>(k)]);
    }
    return false;
}

bool PadNextEvent(SDL_Event* event) {
    if (queueCount == 0) return false;
    *event = queue[queueHead];
    queueHead = (queueHead + 1) % QUEUE_SIZE;
    --queueCount;
    return true;
}

void PadCheckConnection() {
    if (sdl2NumJoysticks == nullptr) return;
    const int pads = sdl2NumJoysticks();
    if (pads == sdl2PadsSeen) return;
    sdl2PadsSeen = pads;
    ReleaseAll();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (controllerHintOurs) setenv(CONTROLLER_HINT, "1", 1);
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    ChooseLayout();
    SDL_JoystickOpen(0);  // stays open, as the first one does
    PrintPadLine();
}
