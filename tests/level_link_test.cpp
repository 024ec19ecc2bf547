// Level links: raw DEFLATE both ways and base64url. Streams from zlib (every
// block type) inflate to their bytes; damaged or hostile ones are refused
// with a reason and never give more than the bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "maze/level_link.h"
#include "base/deflate.h"

namespace {

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string ShippedLevel(const char* name) {
    std::ifstream file(std::string(QUORVEL_SOURCE_DIR) + "/data/levels/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::string LVL20_ZLIB =
    "a595c17283300c44effb350b93c9b45fd1ebfe45ffffd6492738927621879801848d79d24a36f70dfb37b62fe276c7be63bb61dba14f1ac4d4"
    "f43cafdb63b67d91ff7d0c23af37165b8bd2efdedf7d7bb20f4aa771f920f3e2787fb17ba45aec3cfa1c418c92ed4af3e438a015e58cca48d4"
    "b461da322afc9aa1f20419892103953cd88a1173d84e66af35fd28a85dd98dfc989d323c19d5e664d76f723c9bce54d2bc4636f37c46870639"
    "d71b331f46e6c872af821376d7b8eb302bef246e0d1ee3da9eb30b53a1da6899608dfb1dcfd79a6aad5ded234595dfbe1bac5a4bebdbc9b3fe"
    "d015777bf65de45b66cbfa6afce85afb5a767f8ab708b5c5c84f5ae0ddcec28b5ce8c3ffd81f";

TEST(LevelLinkTest, ZlibStreamsOfEveryBlockTypeInflate) {
    struct Case {
        const char* what;
        std::string stream;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"dynamic Huffman (zlib level 9)", FromHex(LVL20_ZLIB), ShippedLevel("lvl20.qlv")},
        {"stored", FromHex("010e00f1ff350a350a300a320a320a340a340a"), "5\n5\n0\n2\n2\n4\n4\n"},
        {"Huffman only", FromHex("8b88888888e08a30303088e08a30883088e00200"), "XXXXX\nX000X\nX0X0X\n"},
    };
    for (const Case& c : cases) {
        std::string bytes;
        EXPECT_EQ(RawInflate(c.stream, MAX_LEVEL_FILE_BYTES, &bytes), "") << c.what;
        EXPECT_EQ(bytes, c.bytes) << c.what;
    }
}

TEST(LevelLinkTest, OwnStreamsGiveTheBytesBack) {
    std::mt19937 random(7);
    std::string noise(MAX_LEVEL_FILE_BYTES, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string repeats;
    while (repeats.size() < 40000) repeats += "XXXXXXXXX0X0" + std::to_string(repeats.size() % 97);
    for (const std::string& original : {std::string(), std::string("X"), ShippedLevel("lvl0.qlv"),
                                        ShippedLevel("lvl24.qlv"), noise, repeats, std::string(MAX_LEVEL_FILE_BYTES, 'X')}) {
        const std::string stream = RawDeflate(original);
        std::string bytes = "left over";
        EXPECT_EQ(RawInflate(stream, MAX_LEVEL_FILE_BYTES, &bytes), "") << original.size();
        EXPECT_EQ(bytes, original);
        EXPECT_EQ(RawDeflate(original), stream) << "the same bytes give the same stream";
    }
    EXPECT_LT(RawDeflate(ShippedLevel("lvl24.qlv")).size(), ShippedLevel("lvl24.qlv").size() / 4);
}

TEST(LevelLinkTest, DamagedStreamsAreRefused) {
    const std::string good = RawDeflate(ShippedLevel("lvl3.qlv"));
    struct Case {
        std::string stream;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"", "it is cut short"},
        {good.substr(0, good.size() - 3), "it is cut short"},
        {good + '\0', "it goes on past its end"},
        {"\x07", "it holds a block of an unknown type"},
        {FromHex("0105000000"), "a stored block's length is damaged"},
        {FromHex("010500faff41"), "it is cut short"},
        // Fixed codes: a match 3 bytes long, 1 back, with nothing before it.
        {FromHex("0302"), "it refers back past its start"},
        // 70000 'X's from zlib: over the bound.
        {FromHex("edc13101000000c2a09aeb9fc4129e40010000000000000000000000000000000000000000000000000000000000"
                 "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "006f03"),
         "it would give more than 65536 bytes"},
        // A dynamic block whose code length code uses one length for all nineteen codes.
        {FromHex("05e0ffffffffffffffff"), "a block's code length code is not a whole code"},
    };
    for (const Case& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(RawInflate(c.stream, MAX_LEVEL_FILE_BYTES, &bytes), c.problem) << c.problem;
        EXPECT_EQ(bytes, "");
    }
}

TEST(LevelLinkTest, LinksCarryTheFileByteForByte) {
    for (const std::string& file : {ShippedLevel("lvl7.qlv"), std::string("5\r\n5\r\n0\r\n2\r\n2\r\n4\r\n4\r\nXXXXX\r\n"),
                                    std::string("\x89PNG\r\n\x1a\n\0\0", 10)}) {
        const std::string link = LevelLink(file);
        ASSERT_EQ(link.rfind("#level=", 0), 0u);
        EXPECT_EQ(link.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 7),
                  std::string::npos) << link;
        std::string bytes;
        EXPECT_EQ(ReadLevelLink("https://example.org/quorvel/index.html" + link, &bytes), "");
        EXPECT_EQ(bytes, file);
        EXPECT_EQ(ReadLevelLink(link, &bytes), "");
        EXPECT_EQ(bytes, file);
    }
}

TEST(LevelLinkTest, BrokenLinksSayWhy) {
    const std::string good = LevelLink(ShippedLevel("lvl3.qlv"));
    struct Case {
        std::string link;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"index.html", "holds no level"},
        {"#level=", "holds no level"},
        {"#levels=abc", "holds no level"},
        {"#level=abc=", "is damaged: '=' is not one of its letters (A-Z, a-z, 0-9, - and _)"},
        {"#level=ab+c", "is damaged: '+' is not one of its letters (A-Z, a-z, 0-9, - and _)"},
        {"#level=ab%20", "is damaged: '%' is not one of its letters (A-Z, a-z, 0-9, - and _)"},
        // A letter typed in another script is named as typed; a lone byte by its value.
        {"#level=ab\xC3\xA9" "c", "is damaged: '\xC3\xA9' is not one of its letters (A-Z, a-z, 0-9, - and _)"},
        {"#level=ab\xE2\x80\x94", "is damaged: '\xE2\x80\x94' is not one of its letters (A-Z, a-z, 0-9, - and _)"},
        {"#level=ab\xC3" "c", "is damaged: byte 0xC3 is not one of its letters (A-Z, a-z, 0-9, - and _)"},
        {good.substr(0, 12), "is cut short"},
        {good.substr(0, good.size() - 8), "is damaged: it is cut short"},
        {"#level=" + std::string(MAX_LEVEL_LINK_CHARACTERS + 1, 'A'), "is longer than any level's link (131073 characters)"},
    };
    for (const Case& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(ReadLevelLink(c.link, &bytes), c.problem) << c.link.substr(0, 40);
        EXPECT_EQ(bytes, "");
    }
}

}  // namespace
