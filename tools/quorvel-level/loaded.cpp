#include "quorvel-level/loaded.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/files.h"
#include "base/scan.h"

FilePosition LoadedLevel::PositionOf(long offset) const {
    auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), static_cast<size_t>(offset));
    size_t line = static_cast<size_t>(after - lineStarts.begin());  // lineStarts[0] is 0, so line >= 1
    return FilePosition{static_cast<int>(line), static_cast<int>(offset - static_cast<long>(lineStarts[line - 1])) + 1};
}

namespace {

// Reads up to MAX_LEVEL_FILE_BYTES of a regular file, and one byte more to
// tell whether it goes on.
bool ReadLevelFile(const std::string& path, std::string* text, bool* cutShort, std::string* error) {
    const char* why = nullptr;
    std::FILE* file = OpenRegularFile(path.c_str(), &why);
    if (file == nullptr) {
        *error = std::string("cannot be read: ") + why;
        return false;
    }
    text->resize(MAX_LEVEL_FILE_BYTES + 1);
    const size_t got = std::fread(&(*text)[0], 1, text->size(), file);
    const bool failed = std::ferror(file) != 0;
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        *error = std::string("cannot be read: ") + std::strerror(readError);
        return false;
    }
    *cutShort = got > MAX_LEVEL_FILE_BYTES;
    text->resize(std::min(got, MAX_LEVEL_FILE_BYTES));
    return true;
}

// A stream that reads text. Some C libraries (the browser build's) open no
// memory stream of 0 bytes, and an empty file is one: an empty temporary
// file stands in.
std::FILE* OpenText(std::string* text) {
    return text->empty() ? std::tmpfile() : fmemopen(&(*text)[0], text->size(), "rb");
}

// The header as the loader scans it, with where each field begins. Returns
// where the scan stopped: the body's start when all seven parsed.
long FindHeaderFields(LoadedLevel* loaded) {
    loaded->fieldStart.fill(-1);
    loaded->header.fill(0);
    std::FILE* file = OpenText(&loaded->text);
    if (file == nullptr) return 0;
    for (int i = 0; i < HEADER_FIELDS; ++i) {
        SkipWhiteSpace(file);
        loaded->fieldStart[static_cast<size_t>(i)] = std::ftell(file);
        if (ScanInteger(file, &loaded->header[static_cast<size_t>(i)]) != ScanResult::Read) break;
    }
    SkipWhiteSpace(file);
    const long stopped = std::ftell(file);
    std::fclose(file);
    return stopped;
}

// Read k of the body is the byte at bodyStart + k until the end of the file;
// after it each read repeats the last character read.
void FollowBodyReads(LoadedLevel* loaded) {
    const LoadReport& report = loaded->report;
    const long size = static_cast<long>(loaded->text.size());
    long offset = -1;  // of the character last read
    loaded->cellsBeforeEnd = 0;
    for (int32_t k = 0; k < report.reads; ++k) {
        const long at = report.bodyStart + k;
        const bool atEnd = at >= size;
        if (!atEnd) offset = at;
        if (offset < 0) continue;  // an empty body: nothing to repeat
        if (IsCellCharacter(static_cast<unsigned char>(loaded->text[static_cast<size_t>(offset)]))) {
            loaded->cellOffset.push_back(offset);
            if (!atEnd) loaded->cellsBeforeEnd = static_cast<int32_t>(loaded->cellOffset.size());
        } else if (!atEnd) {
            loaded->dropped.push_back(offset);
        }
    }
}

// Loads the bytes read of a file (cutShort: the file goes on past them).
std::unique_ptr<LoadedLevel> LoadBytes(const std::string& path, std::string text, bool cutShort, std::string* error) {
    auto loaded = std::make_unique<LoadedLevel>();
    loaded->path = path;
    loaded->text = std::move(text);
    loaded->cutShort = cutShort;
    loaded->lineStarts.push_back(0);
    for (size_t i = 0; i < loaded->text.size(); ++i) {
        if (loaded->text[i] == '\n') loaded->lineStarts.push_back(i + 1);
    }
    // A first load: the records as the game starts with them.
    Level = LevelRecord{};
    Player = PlayerRecord{};
    std::FILE* stream = OpenText(&loaded->text);
    if (stream == nullptr) {
        *error = std::string("cannot be read: ") + std::strerror(errno);
        return nullptr;
    }
    loaded->report = LoadLevelFrom(stream);
    std::fclose(stream);
    const long headerEnd = FindHeaderFields(loaded.get());
    // Past what was read the game would go on reading from the file: its
    // load could differ from this one.
    const bool reachedEnd = loaded->report.readsAtEnd > 0 || headerEnd >= static_cast<long>(loaded->text.size());
    if (loaded->cutShort && reachedEnd) {
        *error = "cannot be checked: the game reads past its first " + std::to_string(MAX_LEVEL_FILE_BYTES) +
                 " bytes, which is all this tool reads";
        return nullptr;
    }
    loaded->level = Level;
    loaded->player = Player;
    FollowBodyReads(loaded.get());
    return loaded;
}

}  // namespace

std::unique_ptr<LoadedLevel> LoadAsFirstLevel(const std::string& path, std::string* error) {
    std::string text;
    bool cutShort = false;
    if (!ReadLevelFile(path, &text, &cutShort, error)) return nullptr;
    return LoadBytes(path, std::move(text), cutShort, error);
}

std::unique_ptr<LoadedLevel> LoadTextAsFirstLevel(const std::string& path, std::string text, std::string* error) {
    const bool cutShort = text.size() > MAX_LEVEL_FILE_BYTES;
    text.resize(std::min(text.size(), MAX_LEVEL_FILE_BYTES));
    return LoadBytes(path, std::move(text), cutShort, error);
}
