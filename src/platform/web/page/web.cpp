// The browser stand-in for the handheld: the page's keys as buttons (the same
// keys as on a desktop), the gamepad and the page's touch controls as buttons
// (web_pad), the 320x240 canvas that the page scales, and passes
// that hand the browser its turn. The game's loops never end of their own
// accord; built with Asyncify, each present and idle sleeps, which lets the
// browser draw the canvas, deliver keys and run timers before the loop goes on.
// While the page is hidden the game waits, with no pass and no timer, and goes
// on where it was once the page is shown again.
#include <emscripten.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "base/platform.h"
#include "maze/selection.h"
#include "platform/shared/keymap.h"
#include "platform/web/page/web_link.h"
#include "platform/web/page/web_pad.h"
#include "platform/web/sdl/web_draw.h"
#include "shell/game.h"

namespace {

constexpr double PASSES_PER_SECOND = 60.0;
constexpr unsigned IDLE_MILLISECONDS = 5;
constexpr size_t MAX_HELD_KEYS = 32;

double nextPassDue = 0;  // emscripten_get_now() time the next pass may start
bool drainStarting = true;  // the next poll is the first of a drain

// Keys the browser reported down and not yet up. A held key repeats its
// key-down in the browser; SDL 1.2 does not repeat keys, so the repeats stop here.
std::array<SDLKey, MAX_HELD_KEYS> heldKeys{};
size_t heldKeyCount = 0;

// True when the key was already held (a repeat); otherwise records it.
bool PressIsRepeat(SDLKey key) {
    for (size_t i = 0; i < heldKeyCount; ++i) {
        if (heldKeys[i] == key) return true;
    }
    if (heldKeyCount < heldKeys.size()) heldKeys[heldKeyCount++] = key;
    return false;
}

void Release(SDLKey key) {
    for (size_t i = 0; i < heldKeyCount; ++i) {
        if (heldKeys[i] == key) {
            heldKeys[i] = heldKeys[--heldKeyCount];
            return;
        }
    }
}

// The level editor's "Play this level" opens the game as index.html?level=editor,
// with the level handed over as the only one (web_files.js).
EM_JS(int, PlayingEditorLevel, (), { return /[?&]level=editor(&|$)/.test(location.search) ? 1 : 0; });

EM_JS(void, BackToEditor, (), { location.href = 'editor.html'; });

EM_JS(int, PageHidden, (), { return document.hidden ? 1 : 0; });

// From the first frame on, a save of the settings is the player's own (the
// game saves the defaults only as it starts); web_files.js then stores it
// even over a record it could not read.
EM_JS(void, PlayerSavesFromNowOn, (), { Module.settingsPlayerSaves = true; });
bool firstFramePresented = false;

// Returns once the page is shown. The browser's SDL releases the keys held
// when the page was hidden, so nothing goes on walking afterwards. (The waits
// here resume the game as the browser's own sleep does, through
// callUserCallback, which takes the game's quit in its stride.)
EM_JS(void, AwaitPageShown, (), {
    Asyncify.handleSleep(function(wakeUp) {
        function Shown() {
            if (document.hidden) return;
            document.removeEventListener('visibilitychange', Shown);
            callUserCallback(wakeUp);
        }
        document.addEventListener('visibilitychange', Shown);
        Shown();
    });
});

// Waits for the browser's first frame from half a period before the pass is
// due, so that passes keep to the frames the browser draws (one wake-up a
// frame, each pass's picture in the frame it was made for), or until half a
// period after it is due where no frame comes by then.
EM_JS(void, AwaitPassDue, (double due, double slack), {
    Asyncify.handleSleep(function(wakeUp) {
        var frame = 0;
        var timer = 0;
        function Due() {
            cancelAnimationFrame(frame);
            clearTimeout(timer);
            callUserCallback(wakeUp);
        }
        function Frame() {
            if (performance.now() >= due - slack) Due();
            else frame = requestAnimationFrame(Frame);
        }
        frame = requestAnimationFrame(Frame);
        timer = setTimeout(Due, Math.max(0, due + slack - performance.now()));
    });
});

void PauseWhileHidden() {
    if (PageHidden()) AwaitPageShown();
}

}  // namespace

void PlatformBeforeVideo() {}

void PlatformVideoReady() {
    WebPadVideoReady();
}

int PlatformPollEvent(SDL_Event* event) {
    if (drainStarting) {
        drainStarting = false;
        WebPadPoll();
    }
    if (WebPadNextEvent(event)) return 1;
    for (;;) {
        if (!SDL_PollEvent(event)) {
            drainStarting = true;
            return 0;
        }
        // The gamepad is read by web_pad, not through the browser's SDL,
        // whose numbering is not the handheld's.
        if (event->type == SDL_JOYBUTTONDOWN || event->type == SDL_JOYBUTTONUP ||
            event->type == SDL_JOYAXISMOTION || event->type == SDL_JOYHATMOTION) {
            continue;
        }
        if (event->type == SDL_KEYDOWN && PressIsRepeat(event->key.keysym.sym)) continue;
        if (event->type == SDL_KEYUP) Release(event->key.keysym.sym);
        TranslateKeyEvent(event);
        return 1;
    }
}

void PlatformPresent(SDL_Surface* surface) {
    WebPresentScreen(surface);
    if (!firstFramePresented) {
        firstFramePresented = true;
        PlayerSavesFromNowOn();
    }
    // Passes are due every 1/60 s. One that comes late by more than a few
    // frames starts afresh instead of racing to catch up.
    const double now = emscripten_get_now();
    const double period = 1000.0 / PASSES_PER_SECOND;
    nextPassDue += period;
    if (nextPassDue < now - 100 || nextPassDue > now + 100) nextPassDue = now + period;
    // Always yield, even when late: the browser draws only between turns.
    AwaitPassDue(nextPassDue, period / 2);
    PauseWhileHidden();
}

void PlatformIdle() {
    emscripten_sleep(IDLE_MILLISECONDS);
    PauseWhileHidden();
}

void PlatformQuit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    // Ends the module; the page's onExit shows its closing screen.
    emscripten_force_exit(status);
    std::abort();  // not reached
}

// A page has no process to return to: a run that comes back from GameMain
// ends the module as a quit does (a plain return from main would leave the
// page showing the last frame).
int main() {
    if (PlayingEditorLevel()) {
        // Straight into play, without splash or menu; Start goes back to
        // the editor instead of the menu.
        StartUp();
        PlayRandomMaze();
        BackToEditor();
        for (;;) emscripten_sleep(IDLE_MILLISECONDS);  // until the editor's page replaces this one
    }
    if (PutLinkedLevelInPlace()) {
        // A level link: straight into its level; Start leaves for the game's
        // own page, splash, menu and shipped levels.
        StartUp();
        PlayRandomMaze();
        LeaveLinkedLevel();
        for (;;) emscripten_sleep(IDLE_MILLISECONDS);  // until the page is opened afresh
    }
    GameMain();
    PlatformQuit(0);
}
