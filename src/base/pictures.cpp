#include "base/pictures.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/files.h"
#include "base/screen.h"

namespace {

constexpr size_t FILE_HEADER_SIZE = 14;  // "BM", file size, reserved, pixel offset
constexpr uint32_t CORE_HEADER_SIZE = 12;  // the oldest form: 16-bit width and height
constexpr uint32_t INFO_HEADER_SIZE = 40;  // and every later form, 32-bit width and height
constexpr uint32_t V3_HEADER_SIZE = 56;    // the first form whose header holds an alpha mask
constexpr size_t HEADERS_READ = FILE_HEADER_SIZE + V3_HEADER_SIZE;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_JPEG = 4;
constexpr uint32_t BI_PNG = 5;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

uint32_t Little16(const unsigned char* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8;
}

uint32_t Little32(const unsigned char* bytes) {
    return Little16(bytes) | Little16(bytes + 2) << 16;
}

std::string Bits(uint32_t bitsPerPixel) {
    return std::to_string(bitsPerPixel) + "-bit";
}

// Why the compression does not fit the bits per pixel, or an empty text.
std::string CompressionRefusal(uint32_t compression, uint32_t bitsPerPixel) {
    const bool plainDepth = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
                            bitsPerPixel == 24 || bitsPerPixel == 32;
    switch (compression) {
        case BI_RGB:
            return plainDepth ? "" : Bits(bitsPerPixel) + " pixels, which no BMP picture has";
        case BI_RLE8:
            return bitsPerPixel == 8 ? "" : "8-bit run-length coding declared for a " + Bits(bitsPerPixel) + " picture";
        case BI_RLE4:
            return bitsPerPixel == 4 ? ""
                                     : "4-bit run-length coding declared for a" + std::string(bitsPerPixel == 8 ? "n " : " ") +
                                           Bits(bitsPerPixel) + " picture";
        case BI_BITFIELDS:
        case BI_ALPHABITFIELDS:
            return bitsPerPixel == 16 || bitsPerPixel == 32
                       ? ""
                       : "colour masks declared for a " + Bits(bitsPerPixel) + " picture, which has none";
        case BI_JPEG:
            return "it holds a JPEG picture; the game reads only uncompressed or run-length coded BMP pictures";
        case BI_PNG:
            return "it holds a PNG picture; the game reads only uncompressed or run-length coded BMP pictures";
        default:
            return "compression type " + std::to_string(compression) + ", which the game does not read";
    }
}

// Why the picture in file (length bytes) must not be handed to SDL, or an
// empty text when it may; *alphaDeclared says whether its header declares an
// alpha mask (only then do its pixels have any see-through part).
std::string Refusal(std::FILE* file, long length, bool* alphaDeclared) {
    *alphaDeclared = false;
    unsigned char header[HEADERS_READ] = {};
    const size_t got = std::fread(header, 1, sizeof header, file);
    if (got < FILE_HEADER_SIZE + 4 || header[0] != 'B' || header[1] != 'M') return "not a BMP picture";
    const uint32_t pixelOffset = Little32(header + 10);
    const uint32_t infoSize = Little32(header + 14);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = BI_RGB;
    size_t paletteEntry = 4;  // bytes per palette entry
    if (infoSize == CORE_HEADER_SIZE && got >= FILE_HEADER_SIZE + CORE_HEADER_SIZE) {
        width = Little16(header + 18);
        height = Little16(header + 20);
        bitsPerPixel = Little16(header + 24);
        paletteEntry = 3;
    } else if (infoSize >= INFO_HEADER_SIZE && got >= FILE_HEADER_SIZE + INFO_HEADER_SIZE) {
        width = static_cast<int32_t>(Little32(header + 18));
        height = static_cast<int32_t>(Little32(header + 22));  // negative: rows stored top down
        bitsPerPixel = Little16(header + 28);
        compression = Little32(header + 30);
    } else {
        return "not a BMP picture the game can read";
    }
    if (height < 0) height = -height;
    if (width < 1 || height < 1 || width > MAX_PICTURE_WIDTH || height > MAX_PICTURE_HEIGHT) {
        return "declares " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels; a picture may have at most " + std::to_string(MAX_PICTURE_WIDTH) + " x " +
               std::to_string(MAX_PICTURE_HEIGHT);
    }
    const std::string unfit = CompressionRefusal(compression, bitsPerPixel);
    if (!unfit.empty()) return unfit;
    if (infoSize == CORE_HEADER_SIZE && bitsPerPixel == 16) return "16-bit pixels, which the oldest BMP form does not have";
    // The colour masks of a 40-byte header follow it; later forms hold them.
    uint64_t headersEnd = FILE_HEADER_SIZE + uint64_t{infoSize};
    if (infoSize == INFO_HEADER_SIZE && compression == BI_BITFIELDS) headersEnd += 12;
    if (infoSize == INFO_HEADER_SIZE && compression == BI_ALPHABITFIELDS) headersEnd += 16;
    if (pixelOffset < headersEnd) {
        return "its pixels are said to start at byte " + std::to_string(pixelOffset) + ", inside its " +
               std::to_string(headersEnd) + " bytes of headers";
    }
    if (bitsPerPixel <= 8 && pixelOffset - headersEnd < paletteEntry) {
        return (bitsPerPixel == 8 ? "an " : "a ") + Bits(bitsPerPixel) + " picture with no palette";
    }
    if (compression == BI_RGB || compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        const int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
        const int64_t needed = int64_t{pixelOffset} + rowBytes * height;
        if (needed > length) {
            return "cut short: its " + std::to_string(width) + " x " + std::to_string(height) + " pixels need " +
                   std::to_string(needed) + " bytes and the file holds " + std::to_string(length);
        }
    } else if (pixelOffset >= static_cast<uint64_t>(length)) {
        return "cut short: it holds no pixels";
    }
    *alphaDeclared = infoSize >= V3_HEADER_SIZE && got >= FILE_HEADER_SIZE + V3_HEADER_SIZE &&
                     Little32(header + FILE_HEADER_SIZE + 52) != 0;
    return "";
}

// Sets every pixel's alpha, where the surface has any, to opaque: the spare
// byte of an uncompressed 32-bit picture is no alpha, whatever it holds.
void MakeOpaque(SDL_Surface* picture) {
    const Uint32 alpha = picture->format->Amask;
    if (alpha == 0 || picture->format->BytesPerPixel != 4) return;
    SDL_LockSurface(picture);
    for (int y = 0; y < picture->h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < picture->w; ++x) row[x] |= alpha;
    }
    SDL_UnlockSurface(picture);
}

SDL_Surface* Refuse(const char* path, const std::string& why) {
    std::fprintf(stderr, "%s: picture not loaded (%s); it will not be drawn\n", path, why.c_str());
    return nullptr;
}

}  // namespace

SDL_Surface* LoadPicture(const char* path) {
    const char* why = nullptr;
    std::FILE* file = OpenRegularFile(path, &why);
    if (file == nullptr) return Refuse(path, why);
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    std::string refusal = length < 0 ? "its length cannot be read" : "";
    bool alphaDeclared = false;
    if (refusal.empty()) {
        std::rewind(file);
        refusal = Refusal(file, length, &alphaDeclared);
    }
    if (!refusal.empty()) {
        std::fclose(file);
        return Refuse(path, refusal);
    }
    std::rewind(file);
    SDL_RWops* stream = SDL_RWFromFP(file, 1);
    if (stream == nullptr) {
        std::fclose(file);
        return Refuse(path, SDL_GetError());
    }
    SDL_Surface* picture = SDL_LoadBMP_RW(stream, 1);
    if (picture == nullptr) return Refuse(path, SDL_GetError());
    if (!alphaDeclared) MakeOpaque(picture);
    return picture;
}

int LoadPictures() {
    int loaded = 0;
    for (int k = 1; k <= ARROW_COUNT; ++k) {
        char path[40];
        std::snprintf(path, sizeof path, "Quorvel/arrow%d.bmp", k);
        arrowImages[static_cast<size_t>(k - 1)] = LoadPicture(path);
        if (arrowImages[static_cast<size_t>(k - 1)] != nullptr) ++loaded;
    }
    return loaded;
}
