#include "base/pictures.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/files.h"
#include "base/screen.h"

namespace {

constexpr size_t FILE_HEADER_SIZE = 14;  // "BM", file size, reserved, pixel offset
constexpr size_t HEADERS_READ = FILE_HEADER_SIZE + 40;
constexpr uint32_t CORE_HEADER_SIZE = 12;  // the oldest form: 16-bit width and height
constexpr uint32_t INFO_HEADER_SIZE = 40;  // and every later form, 32-bit width and height
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

uint32_t Little16(const unsigned char* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8;
}

uint32_t Little32(const unsigned char* bytes) {
    return Little16(bytes) | Little16(bytes + 2) << 16;
}

// Why the picture in file (length bytes) must not be handed to SDL, or an
// empty text when it may.
std::string Refusal(std::FILE* file, long length) {
    unsigned char header[HEADERS_READ] = {};
    const size_t got = std::fread(header, 1, sizeof header, file);
    if (got < FILE_HEADER_SIZE + 4 || header[0] != 'B' || header[1] != 'M') return "not a BMP picture";
    const uint32_t pixelOffset = Little32(header + 10);
    const uint32_t infoSize = Little32(header + 14);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = BI_RGB;
    if (infoSize == CORE_HEADER_SIZE && got >= FILE_HEADER_SIZE + CORE_HEADER_SIZE) {
        width = Little16(header + 18);
        height = Little16(header + 20);
        bitsPerPixel = Little16(header + 24);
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
    if (compression == BI_RGB || compression == BI_BITFIELDS) {
        const int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
        const int64_t needed = int64_t{pixelOffset} + rowBytes * height;
        if (needed > length) {
            return "cut short: its " + std::to_string(width) + " x " + std::to_string(height) + " pixels need " +
                   std::to_string(needed) + " bytes and the file holds " + std::to_string(length);
        }
    } else if (pixelOffset >= static_cast<uint64_t>(length)) {
        return "cut short: it holds no pixels";
    }
    return "";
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
    if (refusal.empty()) {
        std::rewind(file);
        refusal = Refusal(file, length);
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
