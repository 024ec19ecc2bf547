#include "base/settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/files.h"
#include "base/scan.h"

std::array<int32_t, 6> WallColours = {0, 0, 0, 0, 0, 0};

void LoadSettings() {
    const char* why = nullptr;
    std::FILE* file = OpenRegularFile(SETTINGS_PATH, &why);
    if (file == nullptr) {
        WallColours = DEFAULT_WALL_COLOURS;
        // Only a file that is not there at all is created. Anything else by
        // that name (a link to nowhere, a FIFO, a file we may not read) is the
        // player's and is left alone.
        struct stat info {};
        if (lstat(SETTINGS_PATH, &info) != 0 && errno == ENOENT) {
            SaveSettings();
            return;
        }
        std::fprintf(stderr, "%s: cannot be opened (%s); the default wall colours are used and the file is left as it is\n",
                     SETTINGS_PATH, why);
        return;
    }
    // As fscanf does, reading stops at the first value that cannot be read.
    size_t readCount = 0;
    while (readCount < WallColours.size()) {
        int32_t value = 0;
        ScanResult result = ScanInteger(file, &value);
        if (result != ScanResult::Read) {
            std::fprintf(stderr, "%s: value %zu %s; it and the values after it are 0\n", SETTINGS_PATH,
                         readCount + 1,
                         result == ScanResult::OutOfRange ? "does not fit in 32 bits" : "is missing or not a number");
            break;
        }
        WallColours[readCount] = value;
        ++readCount;
        SkipWhiteSpace(file);
    }
    std::fclose(file);
}

int SaveSettings() {
    std::string text;
    for (int32_t value : WallColours) {
        char line[16];
        std::snprintf(line, sizeof line, "%i\n", static_cast<int>(value));
        text += line;
    }
    std::string why;
    if (!ReplaceFile(SETTINGS_PATH, text.data(), text.size(), &why)) {
        std::fprintf(stderr, "%s: could not save the wall colours (%s); they stay in effect until you quit\n",
                     SETTINGS_PATH, why.c_str());
    }
    return 0;
}
