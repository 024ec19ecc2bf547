// The folder of the user's settings for programs: XDG_CONFIG_HOME, or
// ~/.config (config_folder.cpp); %APPDATA% on Windows
// (windows/config_folder.cpp). Empty when there is none.
#pragma once

#include <string>

std::string ConfigFolder();
