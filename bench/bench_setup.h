// What the benchmark programs share: the game as it runs headless (the dummy
// video driver), a scripted platform, and the choice of level to measure.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

using BenchDrain = std::vector<SDL_Event>;

// Starts SDL with the dummy video driver and the game's 320x240 32-bit
// screen, works in the built game folder (read only: nothing is saved),
// loads the pictures and the default wall colours, and starts the font
// library. Exits with a message when any of that fails.
void BenchGameSetUp();

// The largest shipped level (data/levels/*.qlv, by cells). Absolute path.
// Exits with a message when none loads.
std::string LargestShippedLevel();

// The scripted platform: each drain of a game loop takes one entry of the
// script; polling past the end exits with a message.
void BenchScriptStart(std::vector<BenchDrain> drains);
void BenchOnPresent(std::function<void()> hook);

SDL_Event BenchPress(int button);
SDL_Event BenchRelease(int button);
