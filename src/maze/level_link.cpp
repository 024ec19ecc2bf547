#include "maze/level_link.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "base/deflate.h"

namespace {

constexpr const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The value of a base64url character, or -1.
int CharacterValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

std::string Base64Url(const std::string& bytes) {
    std::string text;
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char byte : bytes) {
        bits = bits << 8 | byte;
        count += 8;
        while (count >= 6) {
            count -= 6;
            text += ALPHABET[(bits >> count) & 63];
        }
    }
    if (count > 0) text += ALPHABET[(bits << (6 - count)) & 63];
    return text;
}

// The UTF-8 sequence for one character that starts text at at (a letter a
// link sender typed, such as 'é'), or "" when the bytes there are not one.
std::string Utf8CharacterAt(const std::string& text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return "";
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return "";
    }
    return text.substr(at, length);
}

// Returns "" and the bytes, or what is wrong with the text.
std::string FromBase64Url(const std::string& text, std::string* bytes) {
    bytes->clear();
    uint32_t bits = 0;
    int count = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const int value = CharacterValue(c);
        if (value < 0) {
            char shown[16];
            const unsigned char byte = static_cast<unsigned char>(c);
            const std::string character = Utf8CharacterAt(text, at);
            if (byte > 0x20 && byte < 0x7F) std::snprintf(shown, sizeof shown, "'%c'", c);
            else if (!character.empty()) std::snprintf(shown, sizeof shown, "'%s'", character.c_str());
            else std::snprintf(shown, sizeof shown, "byte 0x%02X", byte);
            return std::string("is damaged: ") + shown + " is not one of its letters (A-Z, a-z, 0-9, - and _)";
        }
        bits = (bits << 6 | static_cast<uint32_t>(value)) & 0xFFFFFF;
        count += 6;
        if (count >= 8) {
            count -= 8;
            *bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    if (text.size() % 4 == 1) {  // six bits cannot end a byte
        bytes->clear();
        return "is cut short";
    }
    return "";
}

}  // namespace

std::string LevelLink(const std::string& bytes) {
    return LEVEL_LINK_MARK + Base64Url(RawDeflate(bytes));
}

std::string ReadLevelLink(const std::string& link, std::string* bytes) {
    bytes->clear();
    const size_t mark = link.find('#');
    const std::string markText = LEVEL_LINK_MARK;
    if (mark == std::string::npos || link.compare(mark, markText.size(), markText) != 0) return "holds no level";
    const std::string text = link.substr(mark + markText.size());
    if (text.empty()) return "holds no level";
    if (text.size() > MAX_LEVEL_LINK_CHARACTERS) {
        return "is longer than any level's link (" + std::to_string(text.size()) + " characters)";
    }
    std::string stream;
    const std::string problem = FromBase64Url(text, &stream);
    if (!problem.empty()) return problem;
    const std::string inflated = RawInflate(stream, MAX_LEVEL_FILE_BYTES, bytes);
    if (!inflated.empty()) return "is damaged: " + inflated;
    return "";
}
