// Which keyboard keys stand for which handheld buttons on a desktop.
#pragma once

#include <SDL.h>

// The handheld button that key stands for, or -1 when the key stays a key.
int ButtonForKey(SDLKey key);

// Rewrites a key event of a key that stands for a button, in place, into the
// joystick-0 button event of that button (key down becomes button down, key
// up becomes button up). Every other event is left as it is.
void TranslateKeyEvent(SDL_Event* event);
