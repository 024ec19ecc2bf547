#include "menu/menu.h"

#include <array>

#include "base/controls.h"
#include "base/platform.h"
#include "base/screen.h"
#include "base/settings.h"
#include "base/text.h"
#include "maze/selection.h"
#include "menu/menu_tables.h"

namespace {

enum class MenuScreen { Main = 1, Settings = 2, Info = 3, Credits = 4 };

struct MenuState {
    MenuScreen menuScreen;
    Uint8 selectedItem;  // from 1; wraps modulo 256 like the byte it is
    bool leftHeld;
    bool rightHeld;
    bool quitRequested;
};

void DrawHighlighted(const char* text, int x, int y) {
    Rgb colour = RandomHighlightColour();
    DrawText(screen, text, x, y, colour.r, colour.g, colour.b);
}

void DrawMainMenu(const MenuState& state) {
    for (int item = 1; item <= MAIN_ITEMS; ++item) {
        const MenuItem& entry = MAIN_MENU[item - 1];
        if (item == state.selectedItem) DrawHighlighted(entry.text, entry.x, entry.y);
        else DrawText(screen, entry.text, entry.x, entry.y, 255, 255, 255);
    }
}

void FillSwatch(Sint16 x, Sint16 y, int first) {
    SDL_Rect swatch{x, y, 15, 15};
    SDL_FillRect(screen, &swatch,
                 SDL_MapRGB(screen->format, static_cast<Uint8>(WallColours[first] & 0xFF),
                            static_cast<Uint8>(WallColours[first + 1] & 0xFF),
                            static_cast<Uint8>(WallColours[first + 2] & 0xFF)));
}

void DrawSettings(const MenuState& state) {
    for (int item = 1; item <= SETTINGS_ITEMS; ++item) {
        const int y = SETTINGS_FIRST_Y + SETTINGS_SPACING * (item - 1);
        const int32_t value = WallColours[item - 1];
        if (item == state.selectedItem) {
            DrawHighlighted(SETTINGS_LABELS[item - 1], SETTINGS_LABEL_X, y);
            Rgb colour = RandomHighlightColour();
            DrawNumber(screen, value, SETTINGS_VALUE_X, y, colour.r, colour.g, colour.b);
        } else {
            DrawText(screen, SETTINGS_LABELS[item - 1], SETTINGS_LABEL_X, y, 255, 255, 255);
            DrawNumber(screen, value, SETTINGS_VALUE_X, y, 255, 255, 255);
        }
    }
    FillSwatch(305, 50, 0);
    FillSwatch(305, 100, 3);
}

void DrawLines(const std::array<const char*, LINE_COUNT>& lines) {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    for (int n = 0; n < LINE_COUNT; ++n) DrawText(screen, lines[n], 0, LINE_SPACING * n, 255, 255, 255);
}

void DrawMenuPass(const MenuState& state) {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    BlitImage(backdrop, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    DrawHighlighted("Quorvel! 3D", 110, 0);
    switch (state.menuScreen) {
        case MenuScreen::Main: DrawMainMenu(state); break;
        case MenuScreen::Settings: DrawSettings(state); break;
        case MenuScreen::Info: DrawLines(INFO_LINES); break;
        case MenuScreen::Credits: DrawLines(CREDITS_LINES); break;
    }
}

void MoveSelection(MenuState& state, int delta) {
    state.selectedItem = static_cast<Uint8>(state.selectedItem + delta);
    if (state.menuScreen == MenuScreen::Main) {
        if (state.selectedItem == 0) state.selectedItem = MAIN_ITEMS;
        else if (state.selectedItem > MAIN_ITEMS) state.selectedItem = 1;
    } else if (state.menuScreen == MenuScreen::Settings) {
        if (state.selectedItem == 0) state.selectedItem = SETTINGS_ITEMS;
        else if (state.selectedItem > SETTINGS_ITEMS) state.selectedItem = 1;
    }
}

void Activate(MenuState& state) {
    switch (state.menuScreen) {
        case MenuScreen::Main:
            switch (state.selectedItem) {
                case 1: PlayRandomMaze(); state.selectedItem = 1; break;
                case 2: state.menuScreen = MenuScreen::Settings; state.selectedItem = 1; break;
                case 3: state.menuScreen = MenuScreen::Info; state.selectedItem = 1; break;
                case 4: state.menuScreen = MenuScreen::Credits; state.selectedItem = 1; break;
                case 5: state.selectedItem = 1; state.quitRequested = true; break;
                default: break;
            }
            break;
        case MenuScreen::Settings:
            SaveSettings();
            state.menuScreen = MenuScreen::Main;
            state.selectedItem = 1;
            break;
        case MenuScreen::Info:
        case MenuScreen::Credits:
            state.selectedItem = 1;
            break;
    }
}

void GoBack(MenuState& state) {
    if (state.menuScreen == MenuScreen::Main) state.quitRequested = true;
    state.menuScreen = MenuScreen::Main;
    state.selectedItem = 1;
}

void HandleMenuEvent(MenuState& state, const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) {
        const SDLKey key = event.key.keysym.sym;
        if (key == KEY_UP) MoveSelection(state, -1);
        else if (key == KEY_DOWN) MoveSelection(state, 1);
        else if (key == KEY_SELECT) Activate(state);
        else if (IsExitKey(key)) state.quitRequested = true;
    } else if (event.type == SDL_JOYBUTTONDOWN) {
        switch (event.jbutton.button) {
            case BUTTON_UP: MoveSelection(state, -1); break;
            case BUTTON_DOWN: MoveSelection(state, 1); break;
            case BUTTON_LEFT: state.leftHeld = true; break;
            case BUTTON_RIGHT: state.rightHeld = true; break;
            case BUTTON_B: Activate(state); break;
            case BUTTON_Y: GoBack(state); break;
            default: break;
        }
    } else if (event.type == SDL_JOYBUTTONUP) {
        if (event.jbutton.button == BUTTON_LEFT) state.leftHeld = false;
        else if (event.jbutton.button == BUTTON_RIGHT) state.rightHeld = false;
    }
}

// A held RIGHT or LEFT steps the selected component by one per pass, wrapping
// within 0..255.
void StepSelectedComponent(MenuState& state) {
    if (state.menuScreen != MenuScreen::Settings) return;
    if (state.selectedItem < 1 || state.selectedItem > SETTINGS_ITEMS) return;
    int32_t& component = WallColours[state.selectedItem - 1];
    if (state.rightHeld) {
        // A value read from the file may be anything; above 255 it wraps to 0.
        component = component >= 255 ? 0 : component + 1;
    }
    if (state.leftHeld) {
        component = component <= 0 ? 255 : component - 1;
    }
}

}  // namespace

void DrawSettingsScreen(int selectedItem) {
    const MenuState state{MenuScreen::Settings, static_cast<Uint8>(selectedItem), false, false, false};
    DrawMenuPass(state);
}

void RunMenuLoop() {
    MenuState state{MenuScreen::Main, 1, false, false, false};
    while (!state.quitRequested) {
        DrawMenuPass(state);
        PlatformPresent(screen);
        SDL_Event event;
        while (PlatformPollEvent(&event)) HandleMenuEvent(state, event);
        StepSelectedComponent(state);
    }
}
