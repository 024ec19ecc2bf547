// The program's spine: start-up, the splash screen and the menus.
#pragma once

// Start-up: the screen, the pictures (backdrop holds the splash picture),
// the font library, the settings and the 20-point font, then the start-up
// line. The first step of GameMain; the browser build's one-level play from
// the level editor starts the same way, without the splash screen.
void StartUp();

// The whole run: start-up, splash screen, menus, exit. Never returns: the
// run ends through QuitGame, or with status 1 through PlatformQuit when no
// video surface was granted.
[[noreturn]] void GameMain();
