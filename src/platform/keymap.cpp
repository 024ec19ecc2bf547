#include "platform/keymap.h"

#include <array>

namespace {

struct KeyButton {
    SDLKey key;
    int button;
};

// The keyboard stand-ins for the handheld's controls. Escape, Clear, s and the
// rest stay keys: the menus and the splash wait read those as keys.
constexpr std::array<KeyButton, 25> KEY_BUTTONS = {{
    {SDLK_UP, 0},       {SDLK_HOME, 1},     {SDLK_LEFT, 2},     {SDLK_END, 3},
    {SDLK_DOWN, 4},     {SDLK_PAGEDOWN, 5}, {SDLK_RIGHT, 6},    {SDLK_PAGEUP, 7},
    {SDLK_RETURN, 8},   {SDLK_TAB, 9},      {SDLK_r, 10},       {SDLK_l, 11},
    {SDLK_a, 12},       {SDLK_b, 13},       {SDLK_SPACE, 13},   {SDLK_x, 14},
    {SDLK_y, 15},       {SDLK_PLUS, 16},    {SDLK_EQUALS, 16},  {SDLK_KP_PLUS, 16},
    {SDLK_MINUS, 17},   {SDLK_KP_MINUS, 17}, {SDLK_c, 18},      {SDLK_KP_ENTER, 8},
    {SDLK_KP_EQUALS, 16},
}};

}  // namespace

int ButtonForKey(SDLKey key) {
    for (const KeyButton& entry : KEY_BUTTONS) {
        if (entry.key == key) return entry.button;
    }
    return -1;
}

void TranslateKeyEvent(SDL_Event* event) {
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP) return;
    int button = ButtonForKey(event->key.keysym.sym);
    if (button < 0) return;
    bool down = event->type == SDL_KEYDOWN;
    SDL_Event translated{};
    translated.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    translated.jbutton.which = 0;
    translated.jbutton.button = static_cast<Uint8>(button);
    translated.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    *event = translated;
}
