// Pictures from the game folder are checked before SDL reads them: a header
// that declares more pixels than the screen, or more than the file holds, is
// refused in one line, and a FIFO is never waited on.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/pictures.h"
#include "base/screen.h"
#include "support/fixture.h"

namespace {

void Put16(std::string* bytes, size_t at, uint32_t value) {
    (*bytes)[at] = static_cast<char>(value & 0xFF);
    (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string* bytes, size_t at, uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

// A 24-bit BMP file with a 40-byte header declaring width x height, followed
// by pixelBytes bytes of grey pixels. compression 1 is run-length coded.
std::string Bmp(int32_t width, int32_t height, size_t pixelBytes, uint32_t compression = 0) {
    std::string bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(&bytes, 2, static_cast<uint32_t>(54 + pixelBytes));
    Put32(&bytes, 10, 54);
    Put32(&bytes, 14, 40);
    Put32(&bytes, 18, static_cast<uint32_t>(width));
    Put32(&bytes, 22, static_cast<uint32_t>(height));
    Put16(&bytes, 26, 1);
    Put16(&bytes, 28, compression == 1 ? 8 : 24);
    Put32(&bytes, 30, compression);
    return bytes + std::string(pixelBytes, '\x80');
}

// The oldest header form: 12 bytes, 16-bit width and height.
std::string CoreBmp(uint16_t width, uint16_t height, size_t pixelBytes) {
    std::string bytes(26, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(&bytes, 10, 26);
    Put32(&bytes, 14, 12);
    Put16(&bytes, 18, width);
    Put16(&bytes, 20, height);
    Put16(&bytes, 22, 1);
    Put16(&bytes, 24, 24);
    return bytes + std::string(pixelBytes, '\x80');
}

constexpr size_t ROW_30 = 92;    // 30 pixels of 3 bytes, padded to 4
constexpr size_t ROW_320 = 960;

using PictureTest = VideoTest;

}  // namespace

TEST_F(PictureTest, HeadersAreCheckedAgainstTheScreenAndTheFileLength) {
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        const char* reason;  // part of the one line a refusal prints
        int height = 0;      // of the surface, when it loads
    };
    const Case cases[] = {
        {"arrow", Bmp(30, 30, 30 * ROW_30), true, "", 30},
        {"top-down", Bmp(30, -30, 30 * ROW_30), true, "", 30},
        {"full screen", Bmp(320, 240, 240 * ROW_320), true, "", 240},
        {"102 bytes declaring 60000 x 60000", Bmp(60000, 60000, 48), false, "declares 60000 x 60000 pixels"},
        {"one column wider than the screen", Bmp(321, 240, 240 * 964), false, "declares 321 x 240"},
        {"one row taller than the screen", Bmp(320, 241, 241 * ROW_320), false, "declares 320 x 241"},
        {"no width", Bmp(0, 30, 0), false, "declares 0 x 30"},
        {"the most negative height", Bmp(30, INT32_MIN, 0), false, "declares 30 x 2147483648"},
        {"old header declaring 65535 x 65535", CoreBmp(65535, 65535, 48), false, "declares 65535 x 65535"},
        {"pixels cut short", Bmp(320, 240, 120 * ROW_320), false, "need 230454 bytes and the file holds 115254"},
        {"coded, with no pixels at all", Bmp(30, 30, 0, 1), false, "holds no pixels"},
        {"not a picture", "GIF89a and more", false, "not a BMP picture"},
        {"empty", "", false, "not a BMP picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("Quorvel/picture.bmp", c.bytes);
        StartErrorCapture();
        SDL_Surface* picture = LoadPicture("Quorvel/picture.bmp");
        const std::string errors = StopErrorCapture();
        EXPECT_EQ(picture != nullptr, c.loads);
        if (picture != nullptr) {
            EXPECT_EQ(picture->h, c.height);
            EXPECT_EQ(errors, "");
            SDL_FreeSurface(picture);
        } else {
            EXPECT_EQ(errors.rfind("Quorvel/picture.bmp: picture not loaded (", 0), 0u) << errors;
            EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
            EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        }
    }
}

TEST_F(PictureTest, OnlyRegularFilesAreOpened) {
    ASSERT_EQ(mkfifo("Quorvel/arrow5.bmp", 0644), 0);  // no writer will ever come
    std::filesystem::create_directory("Quorvel/arrow6.bmp");
    for (int k = 1; k <= ARROW_COUNT; ++k) {
        if (k != 5 && k != 6) CopyFromGame("Quorvel/arrow" + std::to_string(k) + ".bmp");
    }
    StartErrorCapture();
    EXPECT_EQ(LoadPictures(), ARROW_COUNT - 2);
    const std::string errors = StopErrorCapture();
    EXPECT_EQ(errors,
              "Quorvel/arrow5.bmp: picture not loaded (not a regular file); it will not be drawn\n"
              "Quorvel/arrow6.bmp: picture not loaded (not a regular file); it will not be drawn\n");
    EXPECT_EQ(arrowImages[4], nullptr);
    EXPECT_EQ(arrowImages[5], nullptr);
    ASSERT_NE(arrowImages[6], nullptr);
    EXPECT_EQ(arrowImages[6]->w, 30);
    for (SDL_Surface*& arrow : arrowImages) {
        SDL_FreeSurface(arrow);
        arrow = nullptr;
    }
}
