// The platform the fuzz targets link in place of the desktop one: each drain
// of a game loop takes the events of one entry of the script, in order.
#pragma once

#include <SDL.h>

#include <vector>

using FuzzDrain = std::vector<SDL_Event>;

// Starts a script. A loop that polls past its last drain, or a quit, stops
// the run with a crash report: the scripts always end with the control that
// leaves the loop under test, so either means the loop did not end.
void FuzzScriptStart(std::vector<FuzzDrain> drains);

// Whether every event of the script has been taken.
bool FuzzScriptDone();

SDL_Event FuzzPress(int button);
SDL_Event FuzzRelease(int button);
SDL_Event FuzzKeyDown(SDLKey key);

// A 320x240 32-bit software surface as the screen, the font in a fresh
// temporary game folder made the working directory, sixteen small compass
// pictures, and standard output sent to /dev/null (the game's diagnostic
// lines would flood the fuzzer's log). Called once per process, from
// LLVMFuzzerInitialize with its arguments: since the game opens its files
// relative to the working directory, the paths on the command line (inputs,
// corpus folders, artifact prefix) are first made absolute, and crash files
// go to the folder the fuzzer was started in.
void FuzzGameSetUp(int* argc, char*** argv);
