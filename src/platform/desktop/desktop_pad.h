// The desktop's gamepad: which pad is joystick 0, in which layout, and its
// events turned into the handheld's buttons. Used by the desktop layer alone.
//
// sdl12-compat shows pads as game controllers (one fixed layout whatever the
// make) when asked to, but then passes on only SDL2's game-controller events,
// which SDL2 sends only while its game-controller subsystem runs; sdl12-compat
// itself starts just the joystick one. So the pad layer starts it, through the
// libSDL2 that sdl12-compat has loaded. A pad SDL does not know as a game
// controller is used as a plain joystick, its buttons by their own numbers.
#pragma once

#include <SDL.h>

// Called by PlatformBeforeVideo, before SDL_Init: asks sdl12-compat for game
// controllers unless the user set SDL12COMPAT_USE_GAME_CONTROLLERS.
void PadBeforeVideo();

// Called by PlatformVideoReady, after SDL_Init and before the game opens
// joystick 0: starts the game-controller events, falls back on plain
// joysticks when no game controller is listed, and prints one line on
// standard error naming the pad (or none).
void PadVideoReady();

// Called by PlatformPollEvent for each event that is not a key or a quit.
// Returns true and leaves *event as it is when the game should see it
// unchanged (no pad in the controller layout, or no pad event); otherwise
// takes the event in, and the handheld events it stands for come out of
// PadNextEvent.
bool PadPassesEvent(const SDL_Event& event);

// Called by PlatformPollEvent before it polls SDL: the next handheld event
// made from the pad, true when there was one.
bool PadNextEvent(SDL_Event* event);

// Called by PlatformPollEvent when SDL's queue is empty, once a pass: when a
// pad has been plugged in or pulled out since, lists the pads again and opens
// the new joystick 0, printing its line. Needs sdl12-compat; with another
// SDL 1.2 it does nothing.
void PadCheckConnection();
