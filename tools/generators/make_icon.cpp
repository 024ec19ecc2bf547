// Draws the desktop icon, quorvel-<N>.png for each size N of the hicolor
// icon theme, into the current folder, with the same drawing the game's
// window takes its icon from.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/desktop_icon.h"
#include "png_file.h"

namespace {

constexpr std::array<int, 7> ICON_SIZES = {16, 24, 32, 48, 64, 128, 256};
constexpr int MAX_SIZE = 1024;

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes(ICON_SIZES.begin(), ICON_SIZES.end());
    if (argc > 1) sizes.clear();
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 1 || size > MAX_SIZE) {
            std::fprintf(stderr, "quorvel-icon: '%s' is not a size of 1 to %d pixels\n", argv[i], MAX_SIZE);
            return 2;
        }
        sizes.push_back(static_cast<int>(size));
    }
    bool ok = true;
    for (int size : sizes) {
        const std::string path = "quorvel-" + std::to_string(size) + ".png";
        std::string why;
        if (!WritePng(path.c_str(), size, size, DrawIcon(size), &why)) {
            std::fprintf(stderr, "quorvel-icon: %s\n", why.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
