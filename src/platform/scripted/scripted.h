// The scripted stand-in for the handheld, linked by the tests, the fuzz
// targets and the benchmarks in place of the desktop layer: no window, no
// pacing, and the player replaced by a script. A script lists, pass by pass,
// the events each drain of the game's loops finds: drain k hands out the
// events of entry k, then reports an empty queue, which ends that drain.
//
// The one thing its users differ on is what happens when a loop polls past
// the last drain, or the game quits through PlatformQuit: see RunOut.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

using Drain = std::vector<SDL_Event>;

// What a poll past the end of the script, and PlatformQuit, do.
enum class RunOut {
    Throw,  // tests: throw ScriptRanOut, and ScriptQuit{status} at a quit
    Abort,  // fuzz targets: one line on standard error and abort(), a finding
    Exit,   // benchmarks: a poll past the end exits 1 with one line; a quit exits with its status
};

struct ScriptRanOut {};  // a loop polled after the last drain of the script
struct ScriptQuit {      // the game ended through PlatformQuit
    int status;
};

// Starts a new script. Resets the counts of presents and idles and drops any
// present hook.
void ScriptStart(std::vector<Drain> drains, RunOut runOut = RunOut::Throw);

// Called with the surface and the number of the present (from 0) at each
// present, before the present is counted.
void ScriptOnPresent(std::function<void(SDL_Surface*, int)> hook);

int ScriptPresents();       // presents since ScriptStart
int ScriptIdles();          // PlatformIdle calls since ScriptStart
size_t ScriptDrainsUsed();  // drains completed since ScriptStart
size_t ScriptEventsLeft();  // events not yet taken, in all remaining drains

// Handheld inputs as the game receives them: joystick-0 buttons and keys.
SDL_Event Press(int button);
SDL_Event Release(int button);
SDL_Event KeyDown(SDLKey key);
SDL_Event KeyUp(SDLKey key);
SDL_Event QuitEvent();

// A drain of n passes with no events: convenient for "let n passes go by".
std::vector<Drain> EmptyDrains(int n);

// Appends the drains of b to a.
std::vector<Drain> operator+(std::vector<Drain> a, const std::vector<Drain>& b);
