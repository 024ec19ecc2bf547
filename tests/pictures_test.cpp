// Pictures from the game folder are checked before SDL reads them: a header
// that declares more pixels than the screen, or more than the file holds, is
// refused in one line, and a FIFO is never waited on.
#include <sys/stat.h>

#include <array>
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
// by pixelBytes bytes of grey pixels. compression 1 is run-length coded, 8
// bits with a palette of one entry.
std::string Bmp(int32_t width, int32_t height, size_t pixelBytes, uint32_t compression = 0) {
    const uint32_t offset = compression == 1 ? 58 : 54;
    std::string bytes(offset, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(&bytes, 2, static_cast<uint32_t>(offset + pixelBytes));
    Put32(&bytes, 10, offset);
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

// A BMP of any form, for the cases below: its header size (40, or 56 and up
// with masks in the header), bits, compression, masks, palette and the
// pixel offset it declares (0: right after the headers and the palette).
struct BmpForm {
    int32_t width = 4;
    int32_t height = 4;
    uint16_t bits = 32;
    uint32_t compression = 0;
    uint32_t infoSize = 40;
    std::array<uint32_t, 4> masks = {0xFF0000, 0xFF00, 0xFF, 0};  // red, green, blue, alpha
    std::string afterHeader;  // masks after a 40-byte header, a palette
    uint32_t pixelOffset = 0;
    std::string pixels;
};

std::string Bmp(const BmpForm& form) {
    std::string bytes(14 + form.infoSize, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    const uint32_t offset = form.pixelOffset != 0 ? form.pixelOffset : 14 + form.infoSize + form.afterHeader.size();
    Put32(&bytes, 10, offset);
    Put32(&bytes, 14, form.infoSize);
    Put32(&bytes, 18, static_cast<uint32_t>(form.width));
    Put32(&bytes, 22, static_cast<uint32_t>(form.height));
    Put16(&bytes, 26, 1);
    Put16(&bytes, 28, form.bits);
    Put32(&bytes, 30, form.compression);
    if (form.infoSize >= 56) {
        for (size_t n = 0; n < 4; ++n) Put32(&bytes, 54 + 4 * n, form.masks[n]);
    }
    bytes += form.afterHeader;
    Put32(&bytes, 2, static_cast<uint32_t>(bytes.size() + form.pixels.size()));
    return bytes + form.pixels;
}

// Pixels of 4 x 4 32-bit pictures: blue 0x10, green 0x20, red 0xF0 and the given fourth byte.
std::string Pixels32(char fourth) {
    std::string pixel = {'\x10', '\x20', '\xF0', fourth};
    std::string all;
    for (int n = 0; n < 16; ++n) all += pixel;
    return all;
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

// The fourth byte of an uncompressed 32-bit pixel is unused: the picture is
// drawn opaque whatever that byte holds. Only a header that declares an
// alpha mask makes a picture see-through.
TEST_F(PictureTest, ThirtyTwoBitPicturesAreOpaqueUnlessTheyDeclareAlpha) {
    struct Case {
        const char* name;
        BmpForm form;
        Uint32 drawn;  // over a black screen
    };
    BmpForm v4Alpha;
    v4Alpha.infoSize = 108;
    v4Alpha.compression = 3;
    v4Alpha.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    BmpForm v4NoAlpha = v4Alpha;
    v4NoAlpha.masks[3] = 0;
    BmpForm fields;
    fields.compression = 3;
    fields.afterHeader = std::string("\0\0\xFF\0\0\xFF\0\0\xFF\0\0\0", 12);
    const Case cases[] = {
        {"spare byte 0", {}, 0xF02010},
        {"spare byte 1", {}, 0xF02010},
        {"spare byte 0x80", {}, 0xF02010},
        {"bit fields, 40-byte header", fields, 0xF02010},
        {"V4 header, no alpha mask", v4NoAlpha, 0xF02010},
        {"V4 header with an alpha mask: half see-through", v4Alpha, 0x781008},
    };
    const char fourth[] = {0, 1, '\x80', '\x80', '\x80', '\x80'};
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].name);
        BmpForm form = cases[n].form;
        form.pixels = Pixels32(fourth[n]);
        WriteFile("Quorvel/picture.bmp", Bmp(form));
        StartErrorCapture();
        SDL_Surface* picture = LoadPicture("Quorvel/picture.bmp");
        EXPECT_EQ(StopErrorCapture(), "");
        ASSERT_NE(picture, nullptr);
        SDL_FillRect(screen, nullptr, 0);
        SDL_BlitSurface(picture, nullptr, screen, nullptr);
        SDL_FreeSurface(picture);
        const Uint32 got = PixelRgb(screen, 1, 1);
        // Blending may round by one step.
        for (int shift : {0, 8, 16}) {
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((cases[n].drawn >> shift) & 0xFF), 1)
                << std::hex << got;
        }
    }
}

// Headers that cannot describe their pixels are refused in one line naming
// the real cause, not drawn as something else.
TEST_F(PictureTest, PicturesThatContradictTheirHeadersAreRefused) {
    struct Case {
        const char* name;
        BmpForm form;
        const char* reason;
    };
    auto form = [](uint16_t bits, uint32_t compression, uint32_t pixelOffset, std::string afterHeader, size_t pixelBytes) {
        BmpForm f;
        f.bits = bits;
        f.compression = compression;
        f.pixelOffset = pixelOffset;
        f.afterHeader = std::move(afterHeader);
        f.pixels = std::string(pixelBytes, '\x01');
        return f;
    };
    const std::string palette(8, '\x7F');  // two entries
    const Case cases[] = {
        {"pixel offset 0", form(24, 0, 0, "", 48), ""},  // 0 is "right after": see the next two
        {"pixel offset 14", form(24, 0, 14, "", 48), "start at byte 14, inside its 54 bytes of headers"},
        {"pixel offset 53", form(24, 0, 53, "", 48), "start at byte 53, inside its 54 bytes of headers"},
        {"bit fields' masks overlapped", form(32, 3, 54, "", 64), "start at byte 54, inside its 66 bytes of headers"},
        {"8 bits, no palette", form(8, 0, 0, "", 16), "an 8-bit picture with no palette"},
        {"4 bits, no palette", form(4, 0, 0, "", 16), "a 4-bit picture with no palette"},
        {"run-length coded 8 bits, no palette", form(8, 1, 0, "", 16), "an 8-bit picture with no palette"},
        {"RLE8 on 24 bits", form(24, 1, 0, "", 48), "8-bit run-length coding declared for a 24-bit picture"},
        {"RLE4 on 8 bits", form(8, 2, 0, palette, 16), "4-bit run-length coding declared for an 8-bit picture"},
        {"bit fields on 24 bits", form(24, 3, 0, std::string(12, '\0'), 48), "colour masks declared for a 24-bit picture"},
        {"JPEG", form(24, 4, 0, "", 64), "it holds a JPEG picture"},
        {"PNG", form(24, 5, 0, "", 64), "it holds a PNG picture"},
        {"compression 99", form(24, 99, 0, "", 64), "compression type 99, which the game does not read"},
        {"7 bits", form(7, 0, 0, palette, 64), "7-bit pixels, which no BMP picture has"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpForm f = c.form;
        if (f.pixelOffset == 0 && std::string(c.name) == "pixel offset 0") {
            // A declared offset of 0 itself: written over the computed one.
            std::string bytes = Bmp(f);
            Put32(&bytes, 10, 0);
            WriteFile("Quorvel/picture.bmp", bytes);
        } else {
            WriteFile("Quorvel/picture.bmp", Bmp(f));
        }
        StartErrorCapture();
        SDL_Surface* picture = LoadPicture("Quorvel/picture.bmp");
        const std::string errors = StopErrorCapture();
        EXPECT_EQ(picture, nullptr);
        if (picture != nullptr) SDL_FreeSurface(picture);
        const char* reason = *c.reason != '\0' ? c.reason : "start at byte 0, inside its 54 bytes of headers";
        EXPECT_EQ(errors.rfind("Quorvel/picture.bmp: picture not loaded (", 0), 0u) << errors;
        EXPECT_NE(errors.find(reason), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    }
    // And the forms that fit load: 8 bits with a palette, run-length coded too.
    BmpForm paletted = form(8, 0, 0, palette, 16);
    BmpForm coded = form(8, 1, 0, palette, 0);
    coded.pixels = std::string("\x04\x01\x00\x00\x04\x01\x00\x00\x04\x01\x00\x00\x04\x01\x00\x01", 16);
    for (const BmpForm& fits : {paletted, coded}) {
        WriteFile("Quorvel/picture.bmp", Bmp(fits));
        StartErrorCapture();
        SDL_Surface* picture = LoadPicture("Quorvel/picture.bmp");
        EXPECT_EQ(StopErrorCapture(), "");
        ASSERT_NE(picture, nullptr);
        SDL_FreeSurface(picture);
    }
}
