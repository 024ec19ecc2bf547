// `quorvel-level render`: one frame of play drawn by the game's own DrawFrame.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "quorvel-level/loaded.h"

struct RenderView {
    int32_t x;      // world units
    int32_t y;
    int32_t angle;  // degrees
    bool stats;     // the stats read-out (A in the game)
    bool compass;   // the compass arrow (B in the game)
};

// The view from the level's start, with the HUD as a maze begins.
RenderView StartView(const LoadedLevel& loaded);

// Draws the frame into a new 320x240 32-bit surface as the play loop does
// (black, then DrawFrame), using the loaded maze, the wall colours given (as
// WallColours holds them), the current font and arrowImages. The caller
// frees the surface.
SDL_Surface* RenderFrame(const LoadedLevel& loaded, const RenderView& view, const std::array<int32_t, 6>& colours);

// Where the HUD's pictures were found, for drawing text and arrows.
struct HudAssets {
    bool font;    // Quorvel/arial.ttf opened as the current 12-point font
    bool arrows;  // all sixteen arrow pictures loaded into arrowImages
    std::string fontFolder;   // the folder whose Quorvel/ held them, or empty
    std::string arrowFolder;
};

// Looks for Quorvel/arial.ttf and the sixteen arrow pictures in the working
// folder, then in each of the further folders in turn, and loads each from
// the first that has it.
HudAssets LoadHudAssets(const std::vector<std::string>& furtherFolders);
void FreeHudAssets();
