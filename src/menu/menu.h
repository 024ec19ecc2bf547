// The front end: main menu, Settings, Info and Credits.
#pragma once

// Called by GameMain once the menu backdrop is loaded. Runs the menu loop on
// the main menu with "Play" selected until the player quits (Quit, Y on the
// main menu, or an exit key on any screen), then returns.
void RunMenuLoop();

// Draws one pass of the Settings screen exactly as the menu loop does (the
// backdrop, the title, the six labels and values with selectedItem (1..6)
// highlighted, the two swatches), without presenting it. For the benchmarks.
void DrawSettingsScreen(int selectedItem);
