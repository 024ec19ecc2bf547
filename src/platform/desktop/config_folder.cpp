#include "platform/desktop/config_folder.h"

#include <cstdlib>

namespace {

bool Absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

}  // namespace

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (Absolute(config)) return config;
    const char* home = std::getenv("HOME");
    if (Absolute(home)) return std::string(home) + "/.config";
    return "";
}

