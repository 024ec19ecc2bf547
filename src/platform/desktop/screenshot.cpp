#include "platform/desktop/screenshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"

namespace {

void Report(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The picture as the bytes of a BMP file, or empty (with SDL's reason in
// *why) when it cannot be encoded. Encoding in memory first means that a
// failed write is reported with its own cause, not as a seek error.
std::vector<unsigned char> EncodeBmp(SDL_Surface* surface, std::string* why) {
    // Headers, a palette, then at most four bytes per pixel and a row's padding.
    const size_t bound = 14 + 124 + 1024 + (size_t{4} * static_cast<size_t>(surface->w) + 4) *
                                               static_cast<size_t>(surface->h);
    std::vector<unsigned char> bytes(bound);
    SDL_RWops* stream = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    if (stream == nullptr || SDL_SaveBMP_RW(surface, stream, 0) != 0) {
        *why = SDL_GetError();
        if (stream != nullptr) SDL_RWclose(stream);
        return {};
    }
    const int length = SDL_RWtell(stream);
    SDL_RWclose(stream);
    bytes.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return bytes;
}

}  // namespace

int SaveScreenshot(SDL_Surface* surface) {
    if (surface == nullptr) {
        Report("Screenshot not saved: nothing has been shown yet");
        return 0;
    }
    for (int number = 1; number <= MAX_SCREENSHOTS; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "quorvel-shot-%03d.bmp", number);
        struct stat info {};
        if (lstat(name, &info) == 0) continue;  // taken: never written over
        if (errno != ENOENT) {
            Report(std::string("Screenshot not saved: ") + name + ": " + std::strerror(errno));
            return 0;
        }
        std::string why;
        const std::vector<unsigned char> bytes = EncodeBmp(surface, &why);
        if (bytes.empty()) {
            Report(std::string("Screenshot not saved: ") + name + ": " + why);
            return 0;
        }
        // Written beside the name and renamed: a full disk leaves no part of a picture.
        if (!ReplaceFile(name, bytes.data(), bytes.size(), &why)) {
            Report("Screenshot not saved: " + why);
            return 0;
        }
        Report(std::string("Screenshot saved: ") + name);
        return number;
    }
    char line[120];
    std::snprintf(line, sizeof line,
                  "Screenshot not saved: quorvel-shot-001.bmp to quorvel-shot-%03d.bmp all exist", MAX_SCREENSHOTS);
    Report(line);
    return 0;
}
