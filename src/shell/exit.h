// The one way out of a run.
#pragma once

// The menu's Quit, an exit key at the splash screen and the window's close
// button all end here. Leaves to the system menu (ExitToSystemMenu); where
// that cannot be started, ends the program with status 0 through PlatformQuit.
[[noreturn]] void QuitGame();

// Releases the backdrop and the font, shuts the font library down and replaces
// the process with the system menu program. Returns only when that program
// cannot be started; the backdrop and the font must not be used after it.
// Called only by QuitGame.
void ExitToSystemMenu();
