#include "base/deflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int MAX_CODE_BITS = 15;
constexpr int END_OF_BLOCK = 256;
constexpr int LENGTH_CODES = 29;    // symbols 257..285
constexpr int DISTANCE_CODES = 30;  // symbols 0..29
constexpr int MIN_MATCH = 3;
constexpr int MAX_MATCH = 258;
constexpr size_t WINDOW = 32768;

constexpr std::array<uint16_t, LENGTH_CODES> LENGTH_BASE = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, LENGTH_CODES> LENGTH_EXTRA = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, DISTANCE_CODES> DISTANCE_BASE = {
    1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073,
    4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, DISTANCE_CODES> DISTANCE_EXTRA = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths of its code length code.
constexpr std::array<uint8_t, 19> CODE_LENGTH_ORDER = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// --- compressing -----------------------------------------------------------

// Bits go into each byte from its lowest bit up.
struct BitWriter {
    std::string bytes;
    uint32_t pending = 0;
    int pendingBits = 0;
};

void PutBits(BitWriter* out, uint32_t value, int count) {
    out->pending |= value << out->pendingBits;
    out->pendingBits += count;
    while (out->pendingBits >= 8) {
        out->bytes += static_cast<char>(out->pending & 0xFF);
        out->pending >>= 8;
        out->pendingBits -= 8;
    }
}

// A Huffman code goes out from its highest bit down.
void PutCode(BitWriter* out, uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
    PutBits(out, reversed, length);
}

// A literal/length symbol in the fixed code of RFC 1951 section 3.2.6.
void PutFixedSymbol(BitWriter* out, int symbol) {
    if (symbol < 144) PutCode(out, 0x30 + symbol, 8);
    else if (symbol < 256) PutCode(out, 0x190 + (symbol - 144), 9);
    else if (symbol < 280) PutCode(out, symbol - 256, 7);
    else PutCode(out, 0xC0 + (symbol - 280), 8);
}

void PutMatch(BitWriter* out, int length, int distance) {
    int code = LENGTH_CODES - 1;
    while (LENGTH_BASE[static_cast<size_t>(code)] > length) --code;
    PutFixedSymbol(out, 257 + code);
    PutBits(out, static_cast<uint32_t>(length - LENGTH_BASE[static_cast<size_t>(code)]), LENGTH_EXTRA[static_cast<size_t>(code)]);
    code = DISTANCE_CODES - 1;
    while (DISTANCE_BASE[static_cast<size_t>(code)] > distance) --code;
    PutCode(out, static_cast<uint32_t>(code), 5);
    PutBits(out, static_cast<uint32_t>(distance - DISTANCE_BASE[static_cast<size_t>(code)]), DISTANCE_EXTRA[static_cast<size_t>(code)]);
}

constexpr int HASH_BITS = 13;
constexpr int MAX_CHAIN = 256;  // candidates tried for each match

uint32_t HashAt(const std::string& bytes, size_t at) {
    const uint32_t three = static_cast<uint8_t>(bytes[at]) << 16 | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                           static_cast<uint8_t>(bytes[at + 2]);
    return (three * 2654435761u) >> (32 - HASH_BITS);
}

// Where each run of three bytes was last seen: the newest position of each
// hash, and for each position the one before it with the same hash.
struct MatchChains {
    std::vector<int32_t> head;
    std::vector<int32_t> previous;
};

void Insert(MatchChains* chains, const std::string& bytes, size_t at) {
    if (at + MIN_MATCH > bytes.size()) return;
    const uint32_t hash = HashAt(bytes, at);
    chains->previous[at] = chains->head[hash];
    chains->head[hash] = static_cast<int32_t>(at);
}

// --- decompressing ---------------------------------------------------------

struct BitReader {
    const std::string* bytes;
    size_t next = 0;     // the next byte to take bits from
    uint32_t held = 0;   // bits taken but not used, lowest first
    int heldBits = 0;
    bool cutShort = false;  // a read went past the last byte
};

uint32_t GetBits(BitReader* in, int count) {
    while (in->heldBits < count) {
        if (in->next >= in->bytes->size()) {
            in->cutShort = true;
            return 0;
        }
        in->held |= static_cast<uint32_t>(static_cast<uint8_t>((*in->bytes)[in->next++])) << in->heldBits;
        in->heldBits += 8;
    }
    const uint32_t value = in->held & ((uint32_t{1} << count) - 1);
    in->held >>= count;
    in->heldBits -= count;
    return value;
}

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct HuffmanCode {
    std::array<uint16_t, MAX_CODE_BITS + 1> countOfLength{};
    std::vector<uint16_t> symbols;
};

// Builds the code from each symbol's code length (0: not used). False for
// lengths that give more codes than there are bit patterns, or leave
// patterns unused, except a code of one symbol of one bit or of none (RFC
// 1951 allows one distance code, or none in a block of literals only).
bool BuildCode(const uint8_t* lengths, int count, HuffmanCode* code) {
    code->countOfLength.fill(0);
    for (int i = 0; i < count; ++i) ++code->countOfLength[lengths[i]];
    const int used = count - code->countOfLength[0];
    code->countOfLength[0] = 0;
    int left = 1;
    for (int length = 1; length <= MAX_CODE_BITS; ++length) {
        left = left * 2 - code->countOfLength[static_cast<size_t>(length)];
        if (left < 0) break;
    }
    if (left < 0 || (left > 0 && used > 1) || (left > 0 && used == 1 && code->countOfLength[1] != 1)) {
        code->countOfLength.fill(0);  // decodes nothing
        code->symbols.clear();
        return false;
    }
    std::array<uint16_t, MAX_CODE_BITS + 2> offset{};
    for (int length = 1; length <= MAX_CODE_BITS; ++length) {
        offset[static_cast<size_t>(length + 1)] = offset[static_cast<size_t>(length)] + code->countOfLength[static_cast<size_t>(length)];
    }
    code->symbols.assign(static_cast<size_t>(used), 0);
    for (int symbol = 0; symbol < count; ++symbol) {
        if (lengths[symbol] != 0) code->symbols[offset[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
    }
    return true;
}

// The next symbol, or -1 for a bit pattern the code does not use (or the
// end of the stream).
int Decode(BitReader* in, const HuffmanCode& code) {
    int pattern = 0, first = 0, index = 0;
    for (int length = 1; length <= MAX_CODE_BITS; ++length) {
        pattern |= static_cast<int>(GetBits(in, 1));
        if (in->cutShort) return -1;
        const int count = code.countOfLength[static_cast<size_t>(length)];
        if (pattern - first < count) return code.symbols[static_cast<size_t>(index + pattern - first)];
        index += count;
        first = (first + count) << 1;
        pattern <<= 1;
    }
    return -1;
}

struct Inflater {
    BitReader in;
    std::string* out;
    size_t maxBytes;
};

std::string CutShortOr(const Inflater& inflater, const char* problem) {
    return inflater.in.cutShort ? "it is cut short" : problem;
}

std::string TooLong(size_t maxBytes) {
    return "it would give more than " + std::to_string(maxBytes) + " bytes";
}

// One block's symbols up to its end code.
std::string InflateCodes(Inflater* inflater, const HuffmanCode& lengths, const HuffmanCode& distances) {
    std::string& out = *inflater->out;
    for (;;) {
        const int symbol = Decode(&inflater->in, lengths);
        if (symbol < 0) return CutShortOr(*inflater, "it holds an invalid code");
        if (symbol == END_OF_BLOCK) return "";
        if (symbol < END_OF_BLOCK) {
            if (out.size() >= inflater->maxBytes) return TooLong(inflater->maxBytes);
            out += static_cast<char>(symbol);
            continue;
        }
        const int lengthCode = symbol - 257;
        if (lengthCode >= LENGTH_CODES) return "it holds an invalid length code";
        const size_t length = LENGTH_BASE[static_cast<size_t>(lengthCode)] +
                              GetBits(&inflater->in, LENGTH_EXTRA[static_cast<size_t>(lengthCode)]);
        const int distanceCode = Decode(&inflater->in, distances);
        if (distanceCode < 0) return CutShortOr(*inflater, "it holds an invalid code");
        if (distanceCode >= DISTANCE_CODES) return "it holds an invalid distance code";
        const size_t distance = DISTANCE_BASE[static_cast<size_t>(distanceCode)] +
                                GetBits(&inflater->in, DISTANCE_EXTRA[static_cast<size_t>(distanceCode)]);
        if (inflater->in.cutShort) return "it is cut short";
        if (distance > out.size()) return "it refers back past its start";
        if (length > inflater->maxBytes - out.size()) return TooLong(inflater->maxBytes);
        for (size_t i = 0; i < length; ++i) out += out[out.size() - distance];
    }
}

std::string InflateStored(Inflater* inflater) {
    BitReader& in = inflater->in;
    in.held = 0;  // the rest of the current byte is skipped
    in.heldBits = 0;
    const uint32_t length = GetBits(&in, 16);
    const uint32_t complement = GetBits(&in, 16);
    if (in.cutShort) return "it is cut short";
    if ((length ^ 0xFFFF) != complement) return "a stored block's length is damaged";
    if (length > in.bytes->size() - in.next) return "it is cut short";
    if (length > inflater->maxBytes - inflater->out->size()) return TooLong(inflater->maxBytes);
    inflater->out->append(*in.bytes, in.next, length);
    in.next += length;
    return "";
}

// The fixed codes of RFC 1951 section 3.2.6: literals and lengths, distances.
std::array<HuffmanCode, 2> MakeFixedCodes() {
    std::array<uint8_t, 288> lengths{};
    for (size_t i = 0; i < lengths.size(); ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    std::array<uint8_t, 32> distanceLengths{};  // 30 and 31 take part in the code but are never valid
    distanceLengths.fill(5);
    std::array<HuffmanCode, 2> codes;
    BuildCode(lengths.data(), static_cast<int>(lengths.size()), &codes[0]);
    BuildCode(distanceLengths.data(), static_cast<int>(distanceLengths.size()), &codes[1]);
    return codes;
}

std::string InflateFixed(Inflater* inflater) {
    static const std::array<HuffmanCode, 2> fixed = MakeFixedCodes();
    return InflateCodes(inflater, fixed[0], fixed[1]);
}

std::string InflateDynamic(Inflater* inflater) {
    BitReader& in = inflater->in;
    const int lengthCount = static_cast<int>(GetBits(&in, 5)) + 257;
    const int distanceCount = static_cast<int>(GetBits(&in, 5)) + 1;
    const int codeLengthCount = static_cast<int>(GetBits(&in, 4)) + 4;
    if (in.cutShort) return "it is cut short";
    if (lengthCount > 286 || distanceCount > 30) return "a block has more codes than there are";
    std::array<uint8_t, 19> codeLengthLengths{};
    for (int i = 0; i < codeLengthCount; ++i) codeLengthLengths[CODE_LENGTH_ORDER[static_cast<size_t>(i)]] = static_cast<uint8_t>(GetBits(&in, 3));
    if (in.cutShort) return "it is cut short";
    HuffmanCode codeLengthCode;
    if (!BuildCode(codeLengthLengths.data(), 19, &codeLengthCode) || codeLengthCode.symbols.size() < 2) {
        return "a block's code length code is not a whole code";
    }
    std::array<uint8_t, 286 + 30> lengths{};
    int filled = 0;
    while (filled < lengthCount + distanceCount) {
        const int symbol = Decode(&in, codeLengthCode);
        if (symbol < 0) return CutShortOr(*inflater, "it holds an invalid code");
        if (symbol < 16) {
            lengths[static_cast<size_t>(filled++)] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t repeated = 0;
        int times;
        if (symbol == 16) {
            if (filled == 0) return "a block repeats a code length before the first";
            repeated = lengths[static_cast<size_t>(filled - 1)];
            times = 3 + static_cast<int>(GetBits(&in, 2));
        } else if (symbol == 17) {
            times = 3 + static_cast<int>(GetBits(&in, 3));
        } else {
            times = 11 + static_cast<int>(GetBits(&in, 7));
        }
        if (in.cutShort) return "it is cut short";
        if (filled + times > lengthCount + distanceCount) return "a block gives more code lengths than it has codes";
        while (times-- > 0) lengths[static_cast<size_t>(filled++)] = repeated;
    }
    if (lengths[END_OF_BLOCK] == 0) return "a block has no end code";
    HuffmanCode lengthCode, distanceCode;
    if (!BuildCode(lengths.data(), lengthCount, &lengthCode) ||
        !BuildCode(lengths.data() + lengthCount, distanceCount, &distanceCode)) {
        return "a block's codes are not whole codes";
    }
    return InflateCodes(inflater, lengthCode, distanceCode);
}

}  // namespace

std::string RawDeflate(const std::string& bytes) {
    BitWriter out;
    PutBits(&out, 1, 1);  // the final block
    PutBits(&out, 1, 2);  // of fixed codes
    MatchChains chains{std::vector<int32_t>(size_t{1} << HASH_BITS, -1), std::vector<int32_t>(bytes.size(), -1)};
    size_t at = 0;
    while (at < bytes.size()) {
        size_t bestLength = 0, bestDistance = 0;
        if (at + MIN_MATCH <= bytes.size()) {
            const size_t longest = std::min<size_t>(MAX_MATCH, bytes.size() - at);
            int32_t candidate = chains.head[HashAt(bytes, at)];
            for (int tries = 0; candidate >= 0 && tries < MAX_CHAIN; ++tries) {
                const size_t from = static_cast<size_t>(candidate);
                if (at - from > WINDOW) break;
                size_t length = 0;
                while (length < longest && bytes[from + length] == bytes[at + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = at - from;
                    if (length == longest) break;
                }
                candidate = chains.previous[from];
            }
        }
        if (bestLength >= MIN_MATCH) {
            PutMatch(&out, static_cast<int>(bestLength), static_cast<int>(bestDistance));
            for (size_t i = 0; i < bestLength; ++i) Insert(&chains, bytes, at + i);
            at += bestLength;
        } else {
            PutFixedSymbol(&out, static_cast<uint8_t>(bytes[at]));
            Insert(&chains, bytes, at);
            ++at;
        }
    }
    PutFixedSymbol(&out, END_OF_BLOCK);
    if (out.pendingBits > 0) PutBits(&out, 0, 8 - out.pendingBits);
    return out.bytes;
}

std::string RawInflate(const std::string& stream, size_t maxBytes, std::string* bytes) {
    bytes->clear();
    Inflater inflater{BitReader{&stream}, bytes, maxBytes};
    std::string problem;
    bool last = false;
    while (!last && problem.empty()) {
        last = GetBits(&inflater.in, 1) == 1;
        const uint32_t type = GetBits(&inflater.in, 2);
        if (inflater.in.cutShort) problem = "it is cut short";
        else if (type == 0) problem = InflateStored(&inflater);
        else if (type == 1) problem = InflateFixed(&inflater);
        else if (type == 2) problem = InflateDynamic(&inflater);
        else problem = "it holds a block of an unknown type";
    }
    // The last byte may hold unused bits; a whole byte more is not the stream's.
    if (problem.empty() && inflater.in.next < stream.size()) problem = "it goes on past its end";
    if (!problem.empty()) bytes->clear();
    return problem;
}
