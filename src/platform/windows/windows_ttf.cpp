// What the font calls of web_ttf.cpp ask of the browser build, done with the
// real SDL 1.2 of the Windows build, and its text in the pixel layout of
// SDL_ttf's.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>

#include "platform/web/sdl/web_draw.h"
#include "platform/web/sdl/web_sdl.h"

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

// web_ttf.cpp's, renamed by cmake/windows.cmake: its surface keeps bytes R,
// G, B, A, as the browser's surfaces do.
extern "C" SDL_Surface* WebRenderTextBlended(TTF_Font* font, const char* text, SDL_Color fg);

// SDL_ttf's surface is ARGB, and SDL blends each layout onto the screen with
// its own rounding: the same layout gives the same pixels as on Linux.
SDL_Surface* TTF_RenderText_Blended(TTF_Font* font, const char* text, SDL_Color fg) {
    SDL_Surface* bytes = WebRenderTextBlended(font, text, fg);
    if (bytes == nullptr) return nullptr;
    SDL_Surface* argb = SDL_CreateRGBSurface(SDL_SWSURFACE, bytes->w, bytes->h, 32, 0x00FF0000, 0x0000FF00,
                                             0x000000FF, 0xFF000000);
    if (argb != nullptr) {
        for (int y = 0; y < bytes->h; ++y) {
            const auto* from = static_cast<const Uint8*>(bytes->pixels) + y * bytes->pitch;
            auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < bytes->w; ++x) {
                const Uint8* pixel = from + x * 4;
                to[x] = (Uint32{pixel[3]} << 24) | (Uint32{pixel[0]} << 16) | (Uint32{pixel[1]} << 8) | pixel[2];
            }
        }
    }
    SDL_FreeSurface(bytes);
    return argb;
}
