#include "platform/desktop/hotkeys.h"

HotkeyAction ClassifyKey(HotkeyState* state, const SDL_KeyboardEvent& key) {
    const bool down = key.type == SDL_KEYDOWN;
    switch (key.keysym.sym) {
        case SDLK_F11:
            return down ? HotkeyAction::ToggleFullscreen : HotkeyAction::Swallow;
        case SDLK_F12:
            return down ? HotkeyAction::Screenshot : HotkeyAction::Swallow;
        case SDLK_RETURN:
            if (down) {
                state->returnSwallowed = (key.keysym.mod & KMOD_ALT) != 0;
                return state->returnSwallowed ? HotkeyAction::ToggleFullscreen : HotkeyAction::PassThrough;
            }
            if (state->returnSwallowed) {
                state->returnSwallowed = false;
                return HotkeyAction::Swallow;
            }
            return HotkeyAction::PassThrough;
        default:
            return HotkeyAction::PassThrough;
    }
}
