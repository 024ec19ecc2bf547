// The desktop's own keys: full screen and screenshots never reach the game,
// every other key does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/hotkeys.h"
#include "platform/scripted/scripted.h"

namespace {

SDL_KeyboardEvent Key(bool down, SDLKey key, SDLMod mod = KMOD_NONE) {
    SDL_Event event = down ? KeyDown(key) : KeyUp(key);
    event.key.keysym.mod = mod;
    return event.key;
}

struct KeyStep {
    SDL_KeyboardEvent key;
    HotkeyAction action;
};

void ExpectActions(const std::vector<KeyStep>& steps) {
    HotkeyState state;
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(ClassifyKey(&state, steps[k].key), steps[k].action) << "step " << k;
    }
}

}  // namespace

TEST(Hotkeys, F11AndF12ActOnThePressAndTheirReleasesAreDropped) {
    ExpectActions({
        {Key(true, SDLK_F11), HotkeyAction::ToggleFullscreen},
        {Key(false, SDLK_F11), HotkeyAction::Swallow},
        {Key(true, SDLK_F12), HotkeyAction::Screenshot},
        {Key(false, SDLK_F12), HotkeyAction::Swallow},
        {Key(true, SDLK_F12, KMOD_LALT), HotkeyAction::Screenshot},
        {Key(false, SDLK_F12, KMOD_LALT), HotkeyAction::Swallow},
    });
}

TEST(Hotkeys, AltReturnTogglesAndNeitherItsPressNorItsReleaseIsStart) {
    ExpectActions({
        // Return alone is Start.
        {Key(true, SDLK_RETURN), HotkeyAction::PassThrough},
        {Key(false, SDLK_RETURN), HotkeyAction::PassThrough},
        // Alt held: the press toggles, the release is dropped, even when Alt
        // was let go before Return.
        {Key(true, SDLK_LALT, KMOD_LALT), HotkeyAction::PassThrough},
        {Key(true, SDLK_RETURN, KMOD_LALT), HotkeyAction::ToggleFullscreen},
        {Key(false, SDLK_LALT), HotkeyAction::PassThrough},
        {Key(false, SDLK_RETURN), HotkeyAction::Swallow},
        // The next Return is Start again.
        {Key(true, SDLK_RETURN), HotkeyAction::PassThrough},
        {Key(false, SDLK_RETURN), HotkeyAction::PassThrough},
        // Right Alt works as left Alt.
        {Key(true, SDLK_RETURN, KMOD_RALT), HotkeyAction::ToggleFullscreen},
        {Key(false, SDLK_RETURN, KMOD_RALT), HotkeyAction::Swallow},
    });
}

TEST(Hotkeys, OtherKeysReachTheGameWithOrWithoutModifiers) {
    HotkeyState state;
    for (SDLKey key : {SDLK_b, SDLK_s, SDLK_ESCAPE, SDLK_UP, SDLK_KP_ENTER, SDLK_F1, SDLK_F10}) {
        for (SDLMod mod : {KMOD_NONE, KMOD_LALT, KMOD_LCTRL}) {
            SCOPED_TRACE("key " + std::to_string(key) + " mod " + std::to_string(mod));
            EXPECT_EQ(ClassifyKey(&state, Key(true, key, mod)), HotkeyAction::PassThrough);
            EXPECT_EQ(ClassifyKey(&state, Key(false, key, mod)), HotkeyAction::PassThrough);
        }
    }
}
