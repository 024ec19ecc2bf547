#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/scan.h"

namespace {

struct ScanCase {
    const char* input;
    ScanResult result;
    int32_t value;     // expected on Read; otherwise the value must stay untouched
    const char* rest;  // what is left in the file afterwards
};

constexpr int32_t UNTOUCHED = 777;

// A temporary file holding text, opened for reading from its start.
std::FILE* FileWith(const std::string& text) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return nullptr;
    std::fputs(text.c_str(), file);
    std::rewind(file);
    return file;
}

std::string RestOf(std::FILE* file) {
    std::string rest;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) rest += static_cast<char>(c);
    return rest;
}

const ScanCase SCAN_CASES[] = {
    // decimal and signs
    {"42", ScanResult::Read, 42, ""},
    {"+8 9", ScanResult::Read, 8, " 9"},
    {"-17x", ScanResult::Read, -17, "x"},
    {"12abc", ScanResult::Read, 12, "abc"},
    // leading white space of every kind is skipped
    {" \t\n\r\v\f5\n", ScanResult::Read, 5, "\n"},
    // octal after a leading 0, stopping at the first non-octal digit
    {"010", ScanResult::Read, 8, ""},
    {"0779", ScanResult::Read, 63, "9"},
    {"08", ScanResult::Read, 0, "8"},
    {"0", ScanResult::Read, 0, ""},
    {"-010", ScanResult::Read, -8, ""},
    // hexadecimal after 0x or 0X, either case of digits
    {"0x1F,", ScanResult::Read, 31, ","},
    {"0Xff", ScanResult::Read, 255, ""},
    {"-0x10", ScanResult::Read, -16, ""},
    {"0xg", ScanResult::Read, 0, "g"},
    // the ends of the 32-bit range
    {"2147483647", ScanResult::Read, INT32_MAX, ""},
    {"-2147483648", ScanResult::Read, INT32_MIN, ""},
    {"0x7fffffff", ScanResult::Read, INT32_MAX, ""},
    // just outside it, and far outside it: all digits are consumed
    {"2147483648", ScanResult::OutOfRange, UNTOUCHED, ""},
    {"-2147483649", ScanResult::OutOfRange, UNTOUCHED, ""},
    {"0x80000000", ScanResult::OutOfRange, UNTOUCHED, ""},
    {"99999999999999999999999 7", ScanResult::OutOfRange, UNTOUCHED, " 7"},
    // not a number: the offending character stays in the file
    {"abc", ScanResult::NotANumber, UNTOUCHED, "abc"},
    {"", ScanResult::NotANumber, UNTOUCHED, ""},
    {"   ", ScanResult::NotANumber, UNTOUCHED, ""},
    {"-", ScanResult::NotANumber, UNTOUCHED, ""},
    {"- 5", ScanResult::NotANumber, UNTOUCHED, " 5"},
    {"+x", ScanResult::NotANumber, UNTOUCHED, "x"},
};

}  // namespace

TEST(ScanInteger, ReadsAsPercentIDoes) {
    for (const ScanCase& c : SCAN_CASES) {
        SCOPED_TRACE(std::string("input \"") + c.input + "\"");
        std::FILE* file = FileWith(c.input);
        ASSERT_NE(file, nullptr);
        int32_t value = UNTOUCHED;
        EXPECT_EQ(ScanInteger(file, &value), c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(RestOf(file), c.rest);
        std::fclose(file);
    }
}

TEST(SkipWhiteSpace, StopsAtTheFirstOtherCharacter) {
    std::FILE* file = FileWith(" \n\t 7 8");
    ASSERT_NE(file, nullptr);
    SkipWhiteSpace(file);
    EXPECT_EQ(RestOf(file), "7 8");
    std::fclose(file);
}
