#include "platform/shared/keymap.h"

#include <array>

#include "base/controls.h"

namespace {

struct KeyButton {
    SDLKey key;
    int button;
};

// The keyboard stand-ins for the handheld's controls. Escape, Clear, s and the
// rest stay keys: the menus and the splash wait read those as keys.
constexpr std::array<KeyButton, 25> KEY_BUTTONS = {{
    {SDLK_UP, BUTTON_UP},
    {SDLK_HOME, BUTTON_UP_LEFT},
    {SDLK_LEFT, BUTTON_LEFT},
    {SDLK_END, BUTTON_DOWN_LEFT},
    {SDLK_DOWN, BUTTON_DOWN},
    {SDLK_PAGEDOWN, BUTTON_DOWN_RIGHT},
    {SDLK_RIGHT, BUTTON_RIGHT},
    {SDLK_PAGEUP, BUTTON_UP_RIGHT},
    {SDLK_RETURN, BUTTON_START},
    {SDLK_KP_ENTER, BUTTON_START},
    {SDLK_TAB, BUTTON_SELECT},
    {SDLK_r, BUTTON_R},
    {SDLK_l, BUTTON_L},
    {SDLK_a, BUTTON_A},
    {SDLK_b, BUTTON_B},
    {SDLK_SPACE, BUTTON_B},
    {SDLK_x, BUTTON_X},
    {SDLK_y, BUTTON_Y},
    {SDLK_PLUS, BUTTON_VOLUME_UP},
    {SDLK_EQUALS, BUTTON_VOLUME_UP},
    {SDLK_KP_PLUS, BUTTON_VOLUME_UP},
    {SDLK_KP_EQUALS, BUTTON_VOLUME_UP},
    {SDLK_MINUS, BUTTON_VOLUME_DOWN},
    {SDLK_KP_MINUS, BUTTON_VOLUME_DOWN},
    {SDLK_c, BUTTON_CLICK},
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
