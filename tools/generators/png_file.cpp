#include "png_file.h"

#include <array>
#include <utility>

#include "base/deflate.h"
#include "base/files.h"

namespace {

constexpr std::array<uint32_t, 256> CrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> CRC_TABLE = CrcTable();

void PutBigEndian(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeStart = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = typeStart; i < out->size(); ++i) crc = CRC_TABLE[(crc ^ (*out)[i]) & 0xFF] ^ (crc >> 8);
    PutBigEndian(out, crc ^ 0xFFFFFFFFu);
}

// The PNG filters a row may take: none, Sub, Up, Average, Paeth.
constexpr int FILTERS = 5;

uint8_t Paeth(int left, int up, int upLeft) {
    const int guess = left + up - upLeft;
    const int toLeft = guess > left ? guess - left : left - guess;
    const int toUp = guess > up ? guess - up : up - guess;
    const int toUpLeft = guess > upLeft ? guess - upLeft : upLeft - guess;
    if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<uint8_t>(left);
    return static_cast<uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// A row filtered by filter, against the row above (all zero for the first).
std::vector<uint8_t> FilterRow(int filter, const uint8_t* row, const uint8_t* above, size_t length) {
    std::vector<uint8_t> out(length);
    for (size_t i = 0; i < length; ++i) {
        const int left = i >= 4 ? row[i - 4] : 0;
        const int up = above[i];
        const int upLeft = i >= 4 ? above[i - 4] : 0;
        int predicted = 0;
        if (filter == 1) predicted = left;
        if (filter == 2) predicted = up;
        if (filter == 3) predicted = (left + up) / 2;
        if (filter == 4) predicted = Paeth(left, up, upLeft);
        out[i] = static_cast<uint8_t>(row[i] - predicted);
    }
    return out;
}

// How well a filtered row is likely to compress: the sum of its bytes taken
// as signed, the usual rule of thumb (smaller is better).
uint64_t Cost(const std::vector<uint8_t>& filtered) {
    uint64_t sum = 0;
    for (uint8_t byte : filtered) sum += byte < 128 ? byte : 256 - byte;
    return sum;
}

uint32_t Adler32(const std::string& bytes) {
    uint32_t a = 1, b = 0;
    for (char c : bytes) {
        a = (a + static_cast<uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(&header, static_cast<uint32_t>(width));
    PutBigEndian(&header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(&png, "IHDR", header);

    // Each row starts with its filter type: the one that suits it best.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const std::vector<uint8_t> zeros(rowBytes, 0);
    std::string raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba.data() + rowBytes * static_cast<size_t>(y);
        const uint8_t* above = y == 0 ? zeros.data() : row - rowBytes;
        std::vector<uint8_t> best;
        int bestFilter = 0;
        for (int filter = 0; filter < FILTERS; ++filter) {
            std::vector<uint8_t> filtered = FilterRow(filter, row, above, rowBytes);
            if (filter == 0 || Cost(filtered) < Cost(best)) {
                best = std::move(filtered);
                bestFilter = filter;
            }
        }
        raw.push_back(static_cast<char>(bestFilter));
        raw.append(best.begin(), best.end());
    }
    // A zlib stream: its header (deflate, 32 KiB window), the raw stream, and the Adler-32 of the bytes.
    const std::string stream = RawDeflate(raw);
    std::vector<uint8_t> zlib = {0x78, 0x01};
    zlib.insert(zlib.end(), stream.begin(), stream.end());
    PutBigEndian(&zlib, Adler32(raw));
    PutChunk(&png, "IDAT", zlib);
    PutChunk(&png, "IEND", {});
    return png;
}

bool WritePng(const char* path, int width, int height, const std::vector<uint8_t>& rgba, std::string* why) {
    const std::vector<uint8_t> png = EncodePng(width, height, rgba);
    return ReplaceFile(path, png.data(), png.size(), why);
}
