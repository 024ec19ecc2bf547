// The game's version and its desktop entry's id: the one place each is
// written. The programs answer --version with the version, and the build
// names the package and the manual pages after it; the id names the menu
// entry and the metainfo (dist/), and the window's class.
#pragma once

constexpr const char* GAME_VERSION = "1.0.0";
constexpr const char* DESKTOP_ENTRY_ID = "org.quorvel.quorvel";
