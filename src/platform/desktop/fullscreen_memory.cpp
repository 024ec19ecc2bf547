#include "platform/desktop/fullscreen_memory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "platform/desktop/config_folder.h"

namespace {

constexpr const char* FOLDER_NAME = "quorvel";
constexpr const char* FILE_NAME = "desktop.conf";
constexpr size_t MAX_BYTES = 256;  // the file is one short line

// Makes path as a folder unless it is one already.
bool MakeFolder(const std::string& path, std::string* why) {
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    *why = "cannot make the folder " + path + ": " + std::strerror(errno);
    return false;
}

}  // namespace

std::string FullscreenMemoryPath() {
    const std::string config = ConfigFolder();
    if (config.empty()) return "";
    return config + "/" + FOLDER_NAME + "/" + FILE_NAME;
}

bool ParseFullscreenMemory(const std::string& text, bool* fullscreen, std::string* why) {
    std::string line = text;
    // A file copied from another system, or edited on a share, may end its
    // line with CR LF, read as LF.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
        line.resize(line.size() - 2);
    } else if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    if (line == "fullscreen=1" || line == "fullscreen=0") {
        *fullscreen = line.back() == '1';
        return true;
    }
    *why = "it does not hold the one line \"fullscreen=1\" or \"fullscreen=0\"";
    return false;
}

bool RememberedFullscreen() {
    const std::string path = FullscreenMemoryPath();
    if (path.empty()) return false;
    const char* why = nullptr;
    std::FILE* file = OpenRegularFile(path.c_str(), &why);
    if (file == nullptr) {
        if (errno != ENOENT) std::fprintf(stderr, "Full screen choice in %s not read: %s\n", path.c_str(), why);
        return false;
    }
    char bytes[MAX_BYTES + 1];
    const size_t size = std::fread(bytes, 1, sizeof bytes, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    bool fullscreen = false;
    std::string problem;
    if (failed) {
        problem = "it cannot be read";
    } else if (size > MAX_BYTES) {
        problem = "it is too long";
    } else if (ParseFullscreenMemory(std::string(bytes, size), &fullscreen, &problem)) {
        return fullscreen;
    }
    std::fprintf(stderr, "Full screen choice in %s ignored: %s; starting in a window\n", path.c_str(),
                 problem.c_str());
    return false;
}

void RememberFullscreen(bool fullscreen) {
    const std::string config = ConfigFolder();
    if (config.empty()) {
        std::fputs("Full screen choice not kept: neither XDG_CONFIG_HOME nor HOME names a folder\n", stderr);
        return;
    }
    const std::string folder = config + "/" + FOLDER_NAME;
    const std::string path = folder + "/" + FILE_NAME;
    const std::string text = fullscreen ? "fullscreen=1\n" : "fullscreen=0\n";
    std::string why;
    if (!MakeFolder(config, &why) || !MakeFolder(folder, &why) ||
        !ReplaceFile(path.c_str(), text.data(), text.size(), &why)) {
        std::fprintf(stderr, "Full screen choice not kept: %s\n", why.c_str());
    }
}
