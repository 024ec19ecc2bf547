#include "base/screen.h"

SDL_Surface* screen = nullptr;
SDL_Surface* backdrop = nullptr;
std::array<SDL_Surface*, ARROW_COUNT> arrowImages = {};
