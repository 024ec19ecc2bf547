#include "platform/desktop/config_folder.h"

#include <cstdlib>

std::string ConfigFolder() {
    const char* appData = std::getenv("APPDATA");
    if (appData == nullptr || appData[0] == '\0') return "";
    return appData;
}
