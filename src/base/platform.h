// The seam between the game and the platform it runs on: six calls, which
// each platform (src/platform/: the desktop and the handheld, the browser,
// the tests' scripted stand-in, the tools' null one) provides. Every game
// loop takes its events and shows its screen through here instead of calling
// SDL directly.
#pragma once

#include <SDL.h>

// Called by start-up (StartUp) before SDL_Init. Sets up what the window and
// the controls need on this platform (on a desktop: the hints of the present
// path, the hint that shows game controllers in one fixed layout and the
// window's class, each unless the user set it).
void PlatformBeforeVideo();

// Called by start-up once the video mode is granted, before joystick 0 is
// opened (on a desktop: the caption and the icon, full screen when asked for
// or remembered; the pad's events, plain joysticks when no game controller is
// found, and a line on standard error naming the pad).
void PlatformVideoReady();

// Called by every loop while it drains its events; the only way the game takes
// input. Behaves as SDL_PollEvent: returns 1 and fills *event, or returns 0
// when nothing is pending, which ends the drain. Keys and game-controller
// inputs that stand for handheld buttons arrive as joystick-0 button events;
// the desktop's own keys (full screen, screenshot) never arrive. A request to
// close the window ends the game here, as a quit does, and never reaches the
// caller. A pad plugged in or pulled out is taken up here, between drains.
int PlatformPollEvent(SDL_Event* event);

// Called once per pass by every loop that draws; the only way the game shows
// a screen. Presents surface (SDL_Flip), keeps the pass rate steady, and
// keeps surface as the picture a screenshot saves.
void PlatformPresent(SDL_Surface* surface);

// Called by busy waits between empty polls, so that a wait does not keep a
// core busy. May return at once.
void PlatformIdle();

// Ends the program with status, shutting SDL down. Called by QuitGame when
// leaving to the system menu is not possible (no such program on this
// platform), and by start-up with status 1 when no screen can be shown. Does
// not return.
[[noreturn]] void PlatformQuit(int status);
