// Closes a window the way a window manager's close button does: it sends the
// WM_DELETE_WINDOW message. Without a window manager no tool at hand sends
// it, so these few lines of Xlib do. The build makes this (tests/CMakeLists.txt);
// xgame.sh compiles it itself where it is run without the build's helpers.
// Usage: close_window <window id>   (on the display in $DISPLAY)
#include <X11/Xlib.h>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 2;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::strtoul(argv[1], nullptr, 0);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return 0;
}
