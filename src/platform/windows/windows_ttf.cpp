// What the font calls of web_ttf.cpp ask of the browser build, done with the
// real SDL 1.2 of the Windows build.
#include <SDL.h>

#include <cstdlib>

#include "platform/web/web_draw.h"
#include "platform/web/web_sdl.h"

unsigned char* WebReadStream(SDL_RWops* stream, long* size) {
    if (stream == nullptr) return nullptr;
    const int start = SDL_RWtell(stream);
    const int end = SDL_RWseek(stream, 0, RW_SEEK_END);
    if (start < 0 || end <= start || SDL_RWseek(stream, start, RW_SEEK_SET) != start) return nullptr;
    const long length = end - start;
    auto* bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
    if (bytes == nullptr) return nullptr;
    if (SDL_RWread(stream, bytes, 1, static_cast<int>(length)) != static_cast<int>(length)) {
        std::free(bytes);
        return nullptr;
    }
    *size = length;
    return bytes;
}

// A software surface's pixels are in memory from the start.
Uint32* WebNewSurfacePixels(SDL_Surface* surface) {
    return static_cast<Uint32*>(surface->pixels);
}
