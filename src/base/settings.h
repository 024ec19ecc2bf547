// The two wall colours and the settings file that keeps them.
#pragma once

#include <array>
#include <cstdint>

// Wall 1 red, green, blue, then wall 2 red, green, blue. Meant to lie in
// 0..255 but kept exactly as read; drawing uses the low 8 bits.
extern std::array<int32_t, 6> WallColours;

constexpr std::array<int32_t, 6> DEFAULT_WALL_COLOURS = {108, 0, 2, 185, 0, 3};

constexpr const char* SETTINGS_PATH = "Quorvel/settings.set";

// Called by start-up. Reads the six values from the settings file; values that
// cannot be read keep what they held. Where no file of that name exists, sets
// the defaults and writes them; where one exists but cannot be opened (not a
// regular file, not readable, a link to nowhere), sets the defaults, says so
// in one line on standard error and leaves it untouched.
void LoadSettings();

// Called at start-up without a file and by the Settings screen on select.
// Writes the six values, one "%i" per line. The old file is replaced only by
// a complete new one; a file that cannot be written is reported in one line
// on standard error and the colours stay in effect. Always returns 0.
int SaveSettings();
