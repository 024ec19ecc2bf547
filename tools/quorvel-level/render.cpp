#include "quorvel-level/render.h"

#include <SDL_ttf.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <vector>

#include "base/pictures.h"
#include "base/screen.h"
#include "base/text.h"
#include "view/frame.h"

namespace {

bool Exists(const std::string& path) {
    return access(path.c_str(), R_OK) == 0;
}

std::string ArrowPath(int k) {
    return "Quorvel/arrow" + std::to_string(k) + ".bmp";
}

bool HasArrows(const std::string& folder) {
    for (int k = 1; k <= ARROW_COUNT; ++k) {
        if (!Exists(folder + "/" + ArrowPath(k))) return false;
    }
    return true;
}

}  // namespace

RenderView StartView(const LoadedLevel& loaded) {
    return RenderView{loaded.player.x, loaded.player.y, loaded.player.angle, false, true};
}

SDL_Surface* RenderFrame(const LoadedLevel& loaded, const RenderView& view, const std::array<int32_t, 6>& colours) {
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, 32, 0x00FF0000,
                                                0x0000FF00, 0x000000FF, 0);
    if (surface == nullptr) return nullptr;
    Level = loaded.level;
    Player = PlayerRecord{view.x, view.y, view.angle};
    showStats = view.stats ? 1 : 0;
    showCompass = view.compass ? 1 : 0;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    DrawFrame(surface, Level, Player, colours);
    return surface;
}

HudAssets LoadHudAssets(const std::vector<std::string>& furtherFolders) {
    HudAssets assets{false, false, "", ""};
    std::vector<std::string> folders = {"."};
    folders.insert(folders.end(), furtherFolders.begin(), furtherFolders.end());
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) return assets;
    // The game opens its pictures relative to the working folder.
    for (const std::string& folder : folders) {
        if (assets.fontFolder.empty() && Exists(folder + "/Quorvel/arial.ttf") && chdir(folder.c_str()) == 0) {
            if (!TTF_WasInit()) TTF_Init();
            SetFontSize(PLAY_FONT_SIZE);
            assets.font = currentFont != nullptr;
            assets.fontFolder = folder;
            if (chdir(here) != 0) return assets;
        }
        if (assets.arrowFolder.empty() && HasArrows(folder) && chdir(folder.c_str()) == 0) {
            assets.arrows = LoadPictures() == ARROW_COUNT;
            assets.arrowFolder = folder;
            if (chdir(here) != 0) return assets;
        }
    }
    return assets;
}

void FreeHudAssets() {
    for (SDL_Surface*& arrow : arrowImages) {
        if (arrow != nullptr) SDL_FreeSurface(arrow);
        arrow = nullptr;
    }
    if (currentFont != nullptr) TTF_CloseFont(currentFont);
    currentFont = nullptr;
    if (TTF_WasInit()) TTF_Quit();
}
