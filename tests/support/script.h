// The scripted platform that the tests link in place of the desktop one.
// A script lists, pass by pass, the events each drain of the game's loops
// will find. Polling past the end of the script throws ScriptRanOut, so a
// loop that does not end when it should fails its test instead of hanging.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

using Drain = std::vector<SDL_Event>;

struct ScriptRanOut {};      // a loop polled after the last drain of the script
struct ScriptQuit {          // the game ended through PlatformQuit
    int status;
};

// Starts a new script. Resets the count of presents and idles and drops any
// present hook.
void ScriptStart(std::vector<Drain> drains);

// Called with the surface and the number of the present (from 0) at each
// present, before the present is counted.
void ScriptOnPresent(std::function<void(SDL_Surface*, int)> hook);

int ScriptPresents();       // presents since ScriptStart
int ScriptIdles();          // PlatformIdle calls since ScriptStart
size_t ScriptDrainsUsed();  // drains completed since ScriptStart
size_t ScriptEventsLeft();  // events not yet taken, in all remaining drains

SDL_Event Press(int button);
SDL_Event Release(int button);
SDL_Event KeyDown(SDLKey key);
SDL_Event KeyUp(SDLKey key);
SDL_Event QuitEvent();

// A drain of n passes with no events: convenient for "let n passes go by".
std::vector<Drain> EmptyDrains(int n);

// Appends the drains of b to a.
std::vector<Drain> operator+(std::vector<Drain> a, const std::vector<Drain>& b);
