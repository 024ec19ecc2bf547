// The browser's gamepad and the page's touch controls as the handheld's
// buttons. Used by the browser layer alone (web.cpp).
//
// A gamepad in the browser's standard layout counts by place, through the
// desktop's game-controller mapping (padmap): the same buttons, the same
// stick dead zone and diagonals. Any other gamepad counts by its button
// numbers, as the desktop's plain joysticks do. The touch controls
// (touch.js) report their presses and releases by name, and each is a
// handheld button of its own, as a key is: Up and Right held walk and turn,
// where a pad's d-pad holds the stick's one direction (up-right, walking).
#pragma once

#include <SDL.h>

// Called by PlatformVideoReady: the browser's SDL is told not to read the
// gamepad itself, so that it is read here alone.
void WebPadVideoReady();

// Called by PlatformPollEvent at the start of each drain (once a pass): reads
// the gamepad, taking up one connected since; a pad that is gone lets go of
// whatever it held.
void WebPadPoll();

// Called by PlatformPollEvent before it polls SDL: the next handheld event
// from the gamepad or the touch controls, true when there was one.
bool WebPadNextEvent(SDL_Event* event);
