// File streams and BMP pictures for the browser build, in C as on the
// desktop. The browser's SDL keeps its streams in JavaScript, numbered from 0
// (so the first one reads as a failure), knows no streams on open FILEs, and
// decodes pictures only through the browser's image loader from files named
// in advance. Here a stream is a real SDL_RWops over stdio or memory, and a
// BMP is read from it into a surface whose pixels stay in memory, where the
// browser build draws (web_draw.cpp).
#include <SDL.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/web/sdl/web_sdl.h"

namespace {

// A stream over a FILE; the SDL_RWops comes first, so the one is the other.
struct StdioStream {
    SDL_RWops ops;
    std::FILE* file;
    bool autoclose;
};

std::FILE* FileOf(SDL_RWops* stream) {
    return reinterpret_cast<StdioStream*>(stream)->file;
}

long StdioSeek(SDL_RWops* stream, long offset, int whence) {
    std::FILE* file = FileOf(stream);
    if (std::fseek(file, offset, whence) != 0) {
        SDL_SetError("cannot seek in the file");
        return -1;
    }
    return std::ftell(file);
}

size_t StdioRead(SDL_RWops* stream, void* bytes, size_t size, size_t count) {
    return std::fread(bytes, size, count, FileOf(stream));
}

size_t StdioWrite(SDL_RWops* stream, const void* bytes, size_t size, size_t count) {
    return std::fwrite(bytes, size, count, FileOf(stream));
}

int StdioClose(SDL_RWops* stream) {
    auto* stdio = reinterpret_cast<StdioStream*>(stream);
    const int status = stdio->autoclose && std::fclose(stdio->file) != 0 ? -1 : 0;
    std::free(stdio);
    return status;
}

constexpr size_t BMP_HEADERS = 54;  // the file header and a 40-byte information header

uint32_t Little(const std::vector<unsigned char>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

// The colour channel under mask as 8 bits (its top 8, or a narrower one
// stretched to 0..255), or missing for an empty mask.
unsigned char Channel(uint32_t pixel, uint32_t mask, unsigned char missing) {
    if (mask == 0) return missing;
    int shift = 0;
    while ((mask >> shift & 1) == 0) ++shift;
    int width = 0;
    while (shift + width < 32 && (mask >> (shift + width) & 1) != 0) ++width;
    const uint32_t value = (pixel & mask) >> shift;
    return static_cast<unsigned char>(width >= 8 ? value >> (width - 8) : value * 255 / ((1u << width) - 1));
}

SDL_Surface* RefuseBmp(const char* why) {
    SDL_SetError("%s", why);
    return nullptr;
}

// Reads all that is left of stream.
bool ReadAll(SDL_RWops* stream, std::vector<unsigned char>* bytes) {
    unsigned char chunk[4096];
    for (;;) {
        const size_t got = SDL_RWread(stream, chunk, 1, sizeof chunk);
        if (got == 0) return true;
        bytes->insert(bytes->end(), chunk, chunk + got);
        if (bytes->size() > (size_t{64} << 20)) return false;
    }
}

}  // namespace

SDL_RWops* SDL_RWFromFP(std::FILE* file, SDL_bool autoclose) {
    if (file == nullptr) {
        SDL_SetError("no file");
        return nullptr;
    }
    auto* stream = static_cast<StdioStream*>(std::calloc(1, sizeof(StdioStream)));
    if (stream == nullptr) {
        SDL_SetError("out of memory");
        return nullptr;
    }
    stream->ops.seek = StdioSeek;
    stream->ops.read = StdioRead;
    stream->ops.write = StdioWrite;
    stream->ops.close = StdioClose;
    stream->file = file;
    stream->autoclose = autoclose == SDL_TRUE;
    return &stream->ops;
}

SDL_RWops* SDL_RWFromFP(std::FILE* file, int autoclose) {
    return SDL_RWFromFP(file, autoclose != 0 ? SDL_TRUE : SDL_FALSE);
}

SDL_RWops* SDL_RWFromFile(const char* path, const char* mode) {
    std::FILE* file = std::fopen(path, mode);
    if (file == nullptr) {
        SDL_SetError("cannot open %s: %s", path, std::strerror(errno));
        return nullptr;
    }
    return SDL_RWFromFP(file, SDL_TRUE);
}

unsigned char* WebReadStream(SDL_RWops* stream, long* size) {
    std::vector<unsigned char> bytes;
    if (stream == nullptr || !ReadAll(stream, &bytes) || bytes.empty()) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(bytes.size()));
    if (block == nullptr) return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    *size = static_cast<long>(bytes.size());
    return block;
}

void SDL_FreeRW(SDL_RWops* stream) {
    std::free(stream);
}

// Uncompressed BMPs of 8 (with a palette), 24 and 32 bits per pixel, rows
// bottom up or top down: what SDL_SaveBMP and the common painting programs
// write. Others are refused with a reason.
SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* stream, int freesrc) {
    if (stream == nullptr) return RefuseBmp("no stream");
    std::vector<unsigned char> bytes;
    const bool whole = ReadAll(stream, &bytes);
    if (freesrc) SDL_RWclose(stream);
    if (!whole) return RefuseBmp("the picture is too large");
    if (bytes.size() < BMP_HEADERS || bytes[0] != 'B' || bytes[1] != 'M') return RefuseBmp("not a BMP picture");
    const uint32_t pixelOffset = Little(bytes, 10, 4);
    const uint32_t infoSize = Little(bytes, 14, 4);
    if (infoSize < 40) return RefuseBmp("a BMP form the browser build does not read");
    const int32_t width = static_cast<int32_t>(Little(bytes, 18, 4));
    const int32_t storedHeight = static_cast<int32_t>(Little(bytes, 22, 4));
    const uint32_t bits = Little(bytes, 28, 2);
    const uint32_t compression = Little(bytes, 30, 4);
    const bool topDown = storedHeight < 0;
    const int64_t height = topDown ? -int64_t{storedHeight} : storedHeight;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return RefuseBmp("a BMP of no or too many pixels");
    if ((bits != 8 && bits != 24 && bits != 32) || (compression != 0 && !(compression == 3 && bits == 32))) {
        return RefuseBmp("a compressed or 1, 4 or 16-bit BMP, which the browser build does not read");
    }
    const size_t rowBytes = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    if (pixelOffset > bytes.size() || (bytes.size() - pixelOffset) / rowBytes < static_cast<size_t>(height)) {
        return RefuseBmp("the BMP is cut short");
    }
    const size_t paletteAt = 14 + infoSize + (infoSize == 40 && compression == 3 ? 12 : 0);
    // 32-bit pixels: the masks a header declares (after a 40-byte one, or in a
    // later form), else blue, green, red and an unused byte. As on the
    // desktop, only a declared alpha mask makes a pixel see-through.
    uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    if (bits == 32 && compression == 3 && infoSize == 40 && bytes.size() >= 66) {
        for (int n = 0; n < 3; ++n) masks[n] = Little(bytes, 54 + 4 * static_cast<size_t>(n), 4);
    } else if (bits == 32 && infoSize >= 56 && bytes.size() >= 70) {
        if (compression == 3) {
            for (int n = 0; n < 3; ++n) masks[n] = Little(bytes, 54 + 4 * static_cast<size_t>(n), 4);
        }
        masks[3] = Little(bytes, 66, 4);
    }
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, static_cast<int>(height), 32, 0x000000FF,
                                                0x0000FF00, 0x00FF0000, 0xFF000000);
    if (surface == nullptr) return nullptr;
    SDL_LockSurface(surface);  // and left locked: see web_draw.cpp
    auto* out = static_cast<unsigned char*>(surface->pixels);
    for (int64_t row = 0; row < height; ++row) {
        const size_t from = pixelOffset + static_cast<size_t>(topDown ? row : height - 1 - row) * rowBytes;
        unsigned char* to = out + row * surface->pitch;
        for (int32_t x = 0; x < width; ++x) {
            unsigned char b = 0, g = 0, r = 0, a = 255;
            if (bits == 8) {
                const size_t entry = paletteAt + 4 * size_t{bytes[from + static_cast<size_t>(x)]};
                if (entry + 3 <= bytes.size()) {
                    b = bytes[entry];
                    g = bytes[entry + 1];
                    r = bytes[entry + 2];
                }
            } else if (bits == 32) {
                const size_t at = from + static_cast<size_t>(x) * 4;
                const uint32_t pixel = Little(bytes, at, 4);
                r = Channel(pixel, masks[0], 0);
                g = Channel(pixel, masks[1], 0);
                b = Channel(pixel, masks[2], 0);
                a = Channel(pixel, masks[3], 255);
            } else {
                const size_t at = from + static_cast<size_t>(x) * 3;
                b = bytes[at];
                g = bytes[at + 1];
                r = bytes[at + 2];
            }
            to[x * 4] = r;
            to[x * 4 + 1] = g;
            to[x * 4 + 2] = b;
            to[x * 4 + 3] = a;
        }
    }
    return surface;
}
