// The desktop's own keys, which never reach the game: Alt+Return and F11
// switch between the window and full screen, F12 saves a screenshot.
#pragma once

#include <SDL.h>

enum class HotkeyAction {
    PassThrough,       // a key for the game
    ToggleFullscreen,  // switch between window and full screen
    Screenshot,        // save the screen
    Swallow,           // the release of a hot key: dropped
};

// Remembers that the Return of an Alt+Return went down, so that its release
// is dropped too, even when Alt is let go first.
struct HotkeyState {
    bool returnSwallowed = false;
};

// What the desktop does with a key press or release. Return alone stays the
// game's (Start); with Alt held it toggles full screen instead.
HotkeyAction ClassifyKey(HotkeyState* state, const SDL_KeyboardEvent& key);
