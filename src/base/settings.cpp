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
    // Values are read as "%i" reads them. Those the file does not give keep
    // their defaults, so that a damaged file never draws black walls: reading
    // stops at the first text that is not a number (as fscanf does), and a
    // number too large for 32 bits is passed over.
    WallColours = DEFAULT_WALL_COLOURS;
    std::string tooLarge;
    size_t readCount = 0;
    for (; readCount < WallColours.size(); ++readCount) {
        int32_t value = 0;
        const ScanResult result = ScanInteger(file, &value);
        if (result == ScanResult::NotANumber) break;
        if (result == ScanResult::Read) WallColours[readCount] = value;
        else tooLarge += (tooLarge.empty() ? "" : ", ") + std::to_string(readCount + 1);
        SkipWhiteSpace(file);
    }
    std::fclose(file);
    std::string problems;
    if (!tooLarge.empty()) {
        problems = (tooLarge.find(',') == std::string::npos ? "value " : "values ") + tooLarge +
                   (tooLarge.find(',') == std::string::npos ? " does" : " do") + " not fit in 32 bits";
    }
    if (readCount < WallColours.size()) {
        if (!problems.empty()) problems += " and ";
        problems += readCount + 1 == WallColours.size()
                        ? "value 6 is missing or not a number"
                        : "values " + std::to_string(readCount + 1) + " to 6 are missing or not numbers";
    }
    if (!problems.empty()) {
        std::fprintf(stderr, "%s: %s; the default colours are used for %s (the file is left as it is until you save)\n",
                     SETTINGS_PATH, problems.c_str(), readCount == 0 && tooLarge.empty() ? "all six" : "those");
    }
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
