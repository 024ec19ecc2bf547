// Draws the desktop icon, quorvel-<N>.png for each size N of the hicolor
// icon theme, into the current folder, with the same drawing the game's
// window takes its icon from.
#include <array>
#include <cstdio>
#include <string>

#include "platform/desktop/desktop_icon.h"
#include "png_file.h"

namespace {

constexpr std::array<int, 7> ICON_SIZES = {16, 24, 32, 48, 64, 128, 256};

}  // namespace
int main() {
    bool ok = true;
    for (int size : ICON_SIZES) {
        const std::string path = "quorvel-" + std::to_string(size) + ".png";
        std::string why;
        if (!WritePng(path.c_str(), size, size, DrawIcon(size), &why)) {
            std::fprintf(stderr, "quorvel-icon: %s\n", why.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
