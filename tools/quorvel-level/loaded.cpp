#include "quorvel-level/loaded.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

const char* const HEADER_FIELD_NAMES[7] = {"width",        "height",   "start angle", "start column",
                                           "start row",    "goal column", "goal row"};

FilePosition LoadedLevel::PositionOf(long offset) const {
    auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), static_cast<size_t>(offset));
    size_t line = static_cast<size_t>(after - lineStarts.begin());  // lineStarts[0] is 0, so line >= 1
    return FilePosition{static_cast<int>(line), static_cast<int>(offset - static_cast<long>(lineStarts[line - 1])) + 1};
}

namespace {

bool ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        *error = std::string("cannot be read: ") + std::strerror(readError);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<LoadedLevel> LoadAsFirstLevel(const std::string& path, std::string* error) {
    auto loaded = std::make_unique<LoadedLevel>();
    loaded->path = path;
    if (!ReadWholeFile(path, &loaded->text, error)) return nullptr;
    loaded->lineStarts.push_back(0);
    for (size_t i = 0; i < loaded->text.size(); ++i) {
        if (loaded->text[i] == '\n') loaded->lineStarts.push_back(i + 1);
    }
    // A first load: the records as the game starts with them.
    Level = LevelRecord{};
    Player = PlayerRecord{};
    loaded->report = LoadLevelQuietly(path.c_str(), &loaded->trace);
    if (loaded->report.failure == LoadFailure::NotOpened) {
        *error = std::string("cannot be opened: ") + std::strerror(errno);
        return nullptr;
    }
    loaded->level = Level;
    loaded->player = Player;
    return loaded;
}
