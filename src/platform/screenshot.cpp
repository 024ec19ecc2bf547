#include "platform/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void Report(const char* line) {
    std::fprintf(stderr, "%s\n", line);
}

}  // namespace

int SaveScreenshot(SDL_Surface* surface) {
    char line[200];
    if (surface == nullptr) {
        Report("Screenshot not saved: nothing has been shown yet");
        return 0;
    }
    for (int number = 1; number <= MAX_SCREENSHOTS; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "quorvel-shot-%03d.bmp", number);
        // "x": the file is made here or the call fails, so an existing
        // screenshot is never written over.
        std::FILE* file = std::fopen(name, "wbx");
        if (file == nullptr) {
            if (errno == EEXIST) continue;
            std::snprintf(line, sizeof line, "Screenshot not saved: %s: %s", name, std::strerror(errno));
            Report(line);
            return 0;
        }
        SDL_RWops* stream = SDL_RWFromFP(file, 1);
        const bool saved = stream != nullptr ? SDL_SaveBMP_RW(surface, stream, 1) == 0 : false;
        if (stream == nullptr) std::fclose(file);
        if (!saved) {
            std::remove(name);
            std::snprintf(line, sizeof line, "Screenshot not saved: %s: %s", name, SDL_GetError());
            Report(line);
            return 0;
        }
        std::snprintf(line, sizeof line, "Screenshot saved: %s", name);
        Report(line);
        return number;
    }
    std::snprintf(line, sizeof line,
                  "Screenshot not saved: quorvel-shot-001.bmp to quorvel-shot-%03d.bmp all exist", MAX_SCREENSHOTS);
    Report(line);
    return 0;
}
