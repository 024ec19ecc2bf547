#include <gtest/gtest.h>

#include <cstring>

#include "platform/keymap.h"
#include "platform/scripted.h"

namespace {

bool SameEvent(const SDL_Event& a, const SDL_Event& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(Keymap, KeysForButtonsBecomeJoystickZeroButtonEvents) {
    struct KeyButton {
        SDLKey key;
        int button;
    };
    const KeyButton table[] = {
        {SDLK_UP, 0},       {SDLK_HOME, 1},     {SDLK_LEFT, 2},      {SDLK_END, 3},
        {SDLK_DOWN, 4},     {SDLK_PAGEDOWN, 5}, {SDLK_RIGHT, 6},     {SDLK_PAGEUP, 7},
        {SDLK_RETURN, 8},   {SDLK_TAB, 9},      {SDLK_r, 10},        {SDLK_l, 11},
        {SDLK_a, 12},       {SDLK_b, 13},       {SDLK_SPACE, 13},    {SDLK_x, 14},
        {SDLK_y, 15},       {SDLK_PLUS, 16},    {SDLK_EQUALS, 16},   {SDLK_KP_PLUS, 16},
        {SDLK_MINUS, 17},   {SDLK_KP_MINUS, 17}, {SDLK_c, 18},
    };
    for (const KeyButton& entry : table) {
        SCOPED_TRACE("key " + std::to_string(entry.key));
        EXPECT_EQ(ButtonForKey(entry.key), entry.button);

        SDL_Event down = KeyDown(entry.key);
        TranslateKeyEvent(&down);
        EXPECT_EQ(down.type, SDL_JOYBUTTONDOWN);
        EXPECT_EQ(down.jbutton.which, 0);
        EXPECT_EQ(down.jbutton.button, entry.button);
        EXPECT_EQ(down.jbutton.state, SDL_PRESSED);

        SDL_Event up = KeyUp(entry.key);
        TranslateKeyEvent(&up);
        EXPECT_EQ(up.type, SDL_JOYBUTTONUP);
        EXPECT_EQ(up.jbutton.which, 0);
        EXPECT_EQ(up.jbutton.button, entry.button);
        EXPECT_EQ(up.jbutton.state, SDL_RELEASED);
    }
}

TEST(Keymap, ExitKeysSelectKeyAndOtherKeysStayKeys) {
    for (SDLKey key : {SDLK_ESCAPE, SDLK_CLEAR, SDLK_s, SDLK_z, SDLK_F1, SDLK_BACKSPACE, SDLK_LSHIFT}) {
        SCOPED_TRACE("key " + std::to_string(key));
        EXPECT_EQ(ButtonForKey(key), -1);
        for (SDL_Event event : {KeyDown(key), KeyUp(key)}) {
            SDL_Event translated = event;
            TranslateKeyEvent(&translated);
            EXPECT_TRUE(SameEvent(translated, event));
        }
    }
}

TEST(Keymap, OtherEventsAreUntouched) {
    SDL_Event motion{};
    motion.motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5;
    // A quit event has the type number 12, the same as the Clear key's code.
    for (SDL_Event event : {QuitEvent(), Press(13), Release(2), motion}) {
        SCOPED_TRACE("event type " + std::to_string(event.type));
        SDL_Event translated = event;
        TranslateKeyEvent(&translated);
        EXPECT_TRUE(SameEvent(translated, event));
    }
}
