// Telling from a presented frame which menu screen it shows, and checking a
// frame against a reference drawn from the expected texts.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The built menu backdrop as a 32-bit surface (owned by the caller).
SDL_Surface* LoadBackdropReference();

// A copy of surface in the 32-bit layout PixelRgb reads (owned by the caller).
SDL_Surface* CopyFrame(SDL_Surface* surface);

// What the frame shows, from the pixels alone:
//   "M1".."M5"  the main menu with that item highlighted ("M?" if unclear),
//   "S1".."S6"  the Settings screen with that item highlighted ("S?"),
//   "I", "C"    the Info or Credits screen (black, grey text, no backdrop),
//   "P"         anything else (play, the win screen, the splash).
// The main menu and Settings are told apart by the two swatches; the
// highlighted item is the one whose text has no pure white pixel, since a
// highlight colour never has a component of 255.
std::string ShownScreen(SDL_Surface* frame, SDL_Surface* backdropReference);

// A text the screen should show with its top-left corner at (x, y).
struct TextSpot {
    std::string text;
    int x;
    int y;
    bool highlighted;  // drawn in a random highlight colour rather than white
};

// Compares frame with a reference made of under (not changed) plus the white
// texts, drawn with the current font. Outside the boxes of highlighted texts
// every pixel must match; inside each such box the text must be drawn
// (pixels differ from under) and hold no pure white pixel in its letters.
::testing::AssertionResult FrameShows(SDL_Surface* frame, SDL_Surface* under, const std::vector<TextSpot>& spots);

// The frame as drawn by the game's own menu, for reference: the main menu's
// five items with `selected` highlighted.
std::vector<TextSpot> MainMenuSpots(int selected);

// The Settings screen's labels and values for colours, with `selected`
// highlighted.
std::vector<TextSpot> SettingsSpots(int selected, const std::array<int32_t, 6>& colours);
