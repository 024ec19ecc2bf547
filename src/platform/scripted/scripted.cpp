#include "platform/scripted/scripted.h"

#include <cstdio>
#include <cstdlib>

#include "base/platform.h"

namespace {

std::vector<Drain> scriptDrains;
size_t drainIndex = 0;
size_t eventIndex = 0;
RunOut scriptRunOut = RunOut::Throw;
int presents = 0;
int idles = 0;
std::function<void(SDL_Surface*, int)> presentHook;

SDL_Event ButtonEvent(Uint8 type, int button) {
    SDL_Event event{};
    event.jbutton.type = type;
    event.jbutton.which = 0;
    event.jbutton.button = static_cast<Uint8>(button);
    event.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

SDL_Event KeyEvent(Uint8 type, SDLKey key) {
    SDL_Event event{};
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    return event;
}

}  // namespace

void ScriptStart(std::vector<Drain> drains, RunOut runOut) {
    scriptDrains = std::move(drains);
    scriptRunOut = runOut;
    drainIndex = 0;
    eventIndex = 0;
    presents = 0;
    idles = 0;
    presentHook = nullptr;
}

void ScriptOnPresent(std::function<void(SDL_Surface*, int)> hook) {
    presentHook = std::move(hook);
}

int ScriptPresents() { return presents; }
int ScriptIdles() { return idles; }
size_t ScriptDrainsUsed() { return drainIndex; }

size_t ScriptEventsLeft() {
    size_t left = 0;
    for (size_t i = drainIndex; i < scriptDrains.size(); ++i) left += scriptDrains[i].size();
    return left - (drainIndex < scriptDrains.size() ? eventIndex : 0);
}

SDL_Event Press(int button) { return ButtonEvent(SDL_JOYBUTTONDOWN, button); }
SDL_Event Release(int button) { return ButtonEvent(SDL_JOYBUTTONUP, button); }
SDL_Event KeyDown(SDLKey key) { return KeyEvent(SDL_KEYDOWN, key); }
SDL_Event KeyUp(SDLKey key) { return KeyEvent(SDL_KEYUP, key); }

SDL_Event QuitEvent() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

std::vector<Drain> EmptyDrains(int n) {
    return std::vector<Drain>(static_cast<size_t>(n));
}

std::vector<Drain> operator+(std::vector<Drain> a, const std::vector<Drain>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The platform, as the game sees it under a script.

void PlatformBeforeVideo() {}
void PlatformVideoReady() {}

int PlatformPollEvent(SDL_Event* event) {
    if (drainIndex >= scriptDrains.size()) {
        if (scriptRunOut == RunOut::Throw) throw ScriptRanOut{};
        std::fprintf(stderr, "a game loop polled past the end of its script: it did not end\n");
        if (scriptRunOut == RunOut::Abort) std::abort();
        std::exit(1);
    }
    const Drain& drain = scriptDrains[drainIndex];
    if (eventIndex < drain.size()) {
        *event = drain[eventIndex++];
        return 1;
    }
    ++drainIndex;
    eventIndex = 0;
    return 0;
}

void PlatformPresent(SDL_Surface* surface) {
    if (presentHook) presentHook(surface, presents);
    ++presents;
}

void PlatformIdle() { ++idles; }

void PlatformQuit(int status) {
    switch (scriptRunOut) {
        case RunOut::Throw: throw ScriptQuit{status};
        case RunOut::Abort:
            std::fprintf(stderr, "the game quit (status %d) where it should have gone on\n", status);
            std::abort();
        case RunOut::Exit: std::exit(status);
    }
    std::abort();
}
