// Draws the Windows program's icon, OUT.ico: the desktop icon (the window's
// drawing) at the sizes Windows shows, each stored as a PNG, which ICO
// files hold since Windows Vista.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/files.h"
#include "platform/desktop/desktop_icon.h"
#include "png_file.h"

namespace {

constexpr std::array<int, 6> ICO_SIZES = {16, 24, 32, 48, 64, 256};

void Put16(std::vector<uint8_t>* bytes, uint32_t value) {
    bytes->push_back(static_cast<uint8_t>(value));
    bytes->push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>* bytes, uint32_t value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quorvel-windows-icon OUT.ico\n", stderr);
        return 2;
    }
    std::vector<std::vector<uint8_t>> pictures;
    for (int size : ICO_SIZES) pictures.push_back(EncodePng(size, size, DrawIcon(size)));
    // The header, one 16-byte entry a picture, then the pictures.
    std::vector<uint8_t> ico;
    Put16(&ico, 0);
    Put16(&ico, 1);  // an icon
    Put16(&ico, static_cast<uint32_t>(ICO_SIZES.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * ICO_SIZES.size());
    for (size_t i = 0; i < ICO_SIZES.size(); ++i) {
        const int size = ICO_SIZES[i];
        ico.push_back(static_cast<uint8_t>(size == 256 ? 0 : size));  // 0 stands for 256
        ico.push_back(static_cast<uint8_t>(size == 256 ? 0 : size));
        ico.push_back(0);  // no palette
        ico.push_back(0);
        Put16(&ico, 1);   // colour planes
        Put16(&ico, 32);  // bits a pixel
        Put32(&ico, static_cast<uint32_t>(pictures[i].size()));
        Put32(&ico, offset);
        offset += static_cast<uint32_t>(pictures[i].size());
    }
    for (const std::vector<uint8_t>& picture : pictures) ico.insert(ico.end(), picture.begin(), picture.end());
    std::string why;
    if (!ReplaceFile(argv[1], ico.data(), ico.size(), &why)) {
        std::fprintf(stderr, "quorvel-windows-icon: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
