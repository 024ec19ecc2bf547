// Lets go of every key the X server holds down. xdotool presses a key through
// XTEST when the window has the focus, but if the game quits at the press,
// the release goes to a window that is gone and is lost; with the server never
// reset between games (Xvfb -noreset), the next game would start with that key
// held. The build makes this (tests/CMakeLists.txt); xgame.sh compiles it
// itself where it is run without the build's helpers.
// Usage: release_keys   (on the display in $DISPLAY)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 2;
    char keys[32];
    XQueryKeymap(display, keys);
    for (int code = 0; code < 256; ++code) {
        if (keys[code / 8] & (1 << (code % 8))) XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XCloseDisplay(display);
    return 0;
}
