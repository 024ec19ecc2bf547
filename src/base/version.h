// The game's version: the one place it is written. The programs answer
// --version with it, and the build names the package and the manual pages
// after it.
#pragma once

constexpr const char* GAME_VERSION = "1.0.0";
