// Fuzz target: a damaged font file. Most inputs are edits to the game's own
// font, so that they reach past its first checks into the tables FreeType
// draws from: the first byte picks the size (play, menu or win screen), then
// each edit is a 3-byte offset into the font, a length byte and that many
// bytes to write there. An input that begins as a font does is the whole
// font file. Either way the font check decides, and a font it accepts must
// draw every text of that size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_setup.h"
#include "base/screen.h"
#include "base/text.h"

namespace {

std::string gameFont;

bool LooksLikeAFont(const uint8_t* data, size_t size) {
    return size >= 4 && (std::memcmp(data, "\0\1\0\0", 4) == 0 || std::memcmp(data, "OTTO", 4) == 0 ||
                         std::memcmp(data, "true", 4) == 0 || std::memcmp(data, "ttcf", 4) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzGameSetUp(argc, argv);
    std::ifstream in(QUORVEL_FONT_FILE, std::ios::binary);
    gameFont.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (gameFont.empty()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Uint8 sizes[] = {PLAY_FONT_SIZE, MENU_FONT_SIZE, WIN_FONT_SIZE};
    const Uint8 pointSize = sizes[data[0] % 3];
    std::string font;
    if (LooksLikeAFont(data + 1, size - 1)) {
        font.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        font = gameFont;
        size_t at = 1;
        while (at + 4 <= size) {
            const size_t offset = (size_t{data[at]} << 16 | size_t{data[at + 1]} << 8 | data[at + 2]) % font.size();
            const size_t length = data[at + 3];
            at += 4;
            for (size_t n = 0; n < length && at < size && offset + n < font.size(); ++n) font[offset + n] = static_cast<char>(data[at++]);
        }
    }
    FuzzWriteFile("Quorvel/arial.ttf", reinterpret_cast<const uint8_t*>(font.data()), font.size());
    SetFontSize(pointSize);
    if (currentFont != nullptr) {
        DrawText(screen, "Quorvel! 3D", 110, 0, 255, 255, 255);
        DrawText(screen, "View:", 64, 220, 255, 255, 255);
        DrawNumber(screen, INT32_MIN, 0, 100, 255, 255, 255);
        DrawText(screen, "You WIN!", 130, 70, 255, 255, 255);
    }
    return 0;
}
