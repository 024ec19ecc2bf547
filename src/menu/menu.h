// The front end: main menu, Settings, Info and Credits.
#pragma once

// Called by start-up once the menu backdrop is loaded. Runs the menu loop on
// the main menu with "Play" selected until the player quits (Quit, Y on the
// main menu, or an exit key on any screen), then returns.
void RunMenuLoop();
