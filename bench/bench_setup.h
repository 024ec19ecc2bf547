// What the benchmark programs share: the game as it runs headless (the dummy
// video driver) on the scripted platform, and the choice of level to measure.
#pragma once

#include <string>

#include "platform/scripted/scripted.h"

// Starts SDL with the dummy video driver and the game's 320x240 32-bit
// screen, works in the built game folder (read only: nothing is saved),
// loads the pictures and the default wall colours, and starts the font
// library. Exits with a message when any of that fails.
void BenchGameSetUp();

// The largest shipped level (data/levels/*.qlv, by cells). Absolute path.
// Exits with a message when none loads.
std::string LargestShippedLevel();
