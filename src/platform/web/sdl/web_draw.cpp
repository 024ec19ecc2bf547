// Filling and blitting in the browser build, with the desktop's arithmetic.
// The browser's SDL draws each surface as a canvas, whose blending of text
// rounds differently from SDL's blitter (a grey edge comes out one step
// lighter). So the game's two drawing calls are done here, on the surfaces'
// pixels in memory: every surface is locked at its first use and stays
// locked, and the screen's pixels go to the page canvas once per pass
// (WebPresentScreen).
#include <SDL.h>
#include <emscripten.h>

#include <cstdint>

#include "platform/web/sdl/web_draw.h"

namespace {

// The browser's SDL counts locks; a surface with a count keeps its pixels in
// memory as they are.
EM_JS(int, SurfaceLocked, (SDL_Surface* surface), {
    var data = SDL.surfaces[surface];
    return data && data.locked > 0 ? 1 : 0;
});

EM_JS(void, MarkLocked, (SDL_Surface* surface), { SDL.surfaces[surface].locked++; });

// Each surface of the browser's SDL keeps its pixels as bytes R, G, B, A.
constexpr int ALPHA_SHIFT = 24;

// The pixels of surface in memory; the first use copies them from its canvas.
Uint32* PixelsOf(SDL_Surface* surface) {
    if (!SurfaceLocked(surface)) SDL_LockSurface(surface);
    return static_cast<Uint32*>(surface->pixels);
}

// SDL's per-pixel alpha blend of one pixel, as its x86 blitter computes it:
// each channel s * a / 256 + d * (255 - a) / 256, truncated; full coverage
// copies and none leaves the pixel alone.
Uint32 Blend(Uint32 source, Uint32 destination) {
    const Uint32 alpha = source >> ALPHA_SHIFT;
    if (alpha == 0) return destination;
    if (alpha == 255) return source;
    Uint32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 s = (source >> shift) & 0xFF;
        const Uint32 d = (destination >> shift) & 0xFF;
        const Uint32 channel = shift == ALPHA_SHIFT ? alpha : s;
        const Uint32 mixed = ((channel * alpha) >> 8) + ((d * (255 - alpha)) >> 8);
        result |= (mixed > 255 ? 255 : mixed) << shift;
    }
    return result;
}

}  // namespace

Uint32* WebNewSurfacePixels(SDL_Surface* surface) {
    // A software surface of the browser's SDL has its memory from the start.
    MarkLocked(surface);
    return static_cast<Uint32*>(surface->pixels);
}

int SDL_FillRect(SDL_Surface* surface, const SDL_Rect* rect, Uint32 colour) {
    if (surface == nullptr) return -1;
    int x = 0, y = 0, w = surface->w, h = surface->h;
    if (rect != nullptr) {
        x = rect->x;
        y = rect->y;
        w = rect->w;
        h = rect->h;
        if (x < 0) { w += x; x = 0; }
        if (y < 0) { h += y; y = 0; }
        if (x + w > surface->w) w = surface->w - x;
        if (y + h > surface->h) h = surface->h - y;
    }
    if (w <= 0 || h <= 0) return 0;
    Uint32* pixels = PixelsOf(surface);
    const int stride = surface->pitch / 4;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) pixels[row * stride + col] = colour;
    }
    return 0;
}

int SDL_UpperBlit(SDL_Surface* source, const SDL_Rect* sourceRect, SDL_Surface* destination, SDL_Rect* destinationRect) {
    if (source == nullptr || destination == nullptr) return -1;
    int sx = 0, sy = 0, w = source->w, h = source->h;
    if (sourceRect != nullptr) {
        sx = sourceRect->x;
        sy = sourceRect->y;
        w = sourceRect->w;
        h = sourceRect->h;
    }
    int dx = destinationRect != nullptr ? destinationRect->x : 0;
    int dy = destinationRect != nullptr ? destinationRect->y : 0;
    // Clipped to the source, then to the destination, as SDL does.
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    if (sx + w > source->w) w = source->w - sx;
    if (sy + h > source->h) h = source->h - sy;
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    if (dx + w > destination->w) w = destination->w - dx;
    if (dy + h > destination->h) h = destination->h - dy;
    if (destinationRect != nullptr) {
        destinationRect->x = static_cast<Sint16>(dx);
        destinationRect->y = static_cast<Sint16>(dy);
        destinationRect->w = static_cast<Uint16>(w > 0 ? w : 0);
        destinationRect->h = static_cast<Uint16>(h > 0 ? h : 0);
    }
    if (w <= 0 || h <= 0) return 0;
    const Uint32* from = PixelsOf(source);
    Uint32* to = PixelsOf(destination);
    const int fromStride = source->pitch / 4;
    const int toStride = destination->pitch / 4;
    for (int row = 0; row < h; ++row) {
        const Uint32* in = from + (sy + row) * fromStride + sx;
        Uint32* out = to + (dy + row) * toStride + dx;
        for (int col = 0; col < w; ++col) out[col] = Blend(in[col], out[col]);
    }
    return 0;
}

namespace {

// Puts the screen's pixels on its canvas straight from the module's memory
// (a view made anew each time, as the memory may have grown), and leaves it
// locked (an unlock and a new lock would also read the canvas back, for nothing).
EM_JS(void, ShowOnCanvas, (SDL_Surface* screen, const Uint32* pixels), {
    var data = SDL.surfaces[screen];
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, data.width * data.height * 4);
    data.ctx.putImageData(new ImageData(bytes, data.width, data.height), 0, 0);
});

}  // namespace

void WebPresentScreen(SDL_Surface* screen) {
    // Opaque, as the desktop's screen is: a canvas would blend what text
    // blending leaves translucent with the page behind it.
    Uint32* pixels = PixelsOf(screen);
    const int stride = screen->pitch / 4;
    for (int row = 0; row < screen->h; ++row) {
        for (int col = 0; col < screen->w; ++col) pixels[row * stride + col] |= 0xFFu << ALPHA_SHIFT;
    }
    ShowOnCanvas(screen, pixels);
}
