// Waiting for the player at the splash screen.
#pragma once

// Called once, by GameMain, after the splash screen is shown. Drains the
// event queue again and again until a button press or a non-exit key has
// been seen, and returns after the drain in which that happened, so none of
// the events queued up to then reaches the next screen. An exit key leaves
// the game (through QuitGame) instead of returning.
void WaitForButton();
