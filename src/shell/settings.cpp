#include "shell/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell/scan.h"

std::array<int32_t, 6> WallColours = {0, 0, 0, 0, 0, 0};

namespace {

constexpr const char* SETTINGS_TEMP_PATH = "Quorvel/settings.set.new";

void ReportSaveFailure(const char* what, int error) {
    std::fprintf(stderr, "%s: could not save the wall colours (%s: %s); they stay in effect until you quit\n",
                 SETTINGS_PATH, what, std::strerror(error));
}

}  // namespace

void LoadSettings() {
    std::FILE* file = std::fopen(SETTINGS_PATH, "r");
    if (file == nullptr) {
        WallColours = DEFAULT_WALL_COLOURS;
        SaveSettings();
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
    std::FILE* file = std::fopen(SETTINGS_TEMP_PATH, "w");
    if (file == nullptr) {
        ReportSaveFailure(SETTINGS_TEMP_PATH, errno);
        return 0;
    }
    for (int32_t value : WallColours) std::fprintf(file, "%i\n", static_cast<int>(value));
    bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        ReportSaveFailure(SETTINGS_TEMP_PATH, error);
        std::remove(SETTINGS_TEMP_PATH);
        return 0;
    }
    if (std::rename(SETTINGS_TEMP_PATH, SETTINGS_PATH) != 0) {
        ReportSaveFailure("replacing the old file", errno);
        std::remove(SETTINGS_TEMP_PATH);
    }
    return 0;
}
