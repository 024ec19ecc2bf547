#include "base/scan.h"

#include <cctype>

namespace {

int DigitValue(int c, int base) {
    int digit = 99;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    return digit < base ? digit : -1;
}

}  // namespace

void SkipWhiteSpace(std::FILE* file) {
    int c = std::getc(file);
    while (c != EOF && std::isspace(c)) c = std::getc(file);
    if (c != EOF) std::ungetc(c, file);
}

ScanResult ScanInteger(std::FILE* file, int32_t* value) {
    SkipWhiteSpace(file);
    int c = std::getc(file);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getc(file);
    }
    int base = 10;
    bool haveDigits = false;
    if (c == '0') {
        // A leading 0 is a number already; it may open an octal or hex number.
        haveDigits = true;
        base = 8;
        c = std::getc(file);
        if (c == 'x' || c == 'X') {
            base = 16;
            c = std::getc(file);
        }
    }
    // Accumulate the magnitude, remembering only whether it passed 2^31.
    int64_t magnitude = 0;
    bool tooLarge = false;
    int digit = DigitValue(c, base);
    while (digit >= 0) {
        haveDigits = true;
        magnitude = magnitude * base + digit;
        if (magnitude > (int64_t{1} << 31)) {
            tooLarge = true;
            magnitude = int64_t{1} << 31;
        }
        c = std::getc(file);
        digit = DigitValue(c, base);
    }
    if (c != EOF) std::ungetc(c, file);
    if (!haveDigits) return ScanResult::NotANumber;
    int64_t signedValue = negative ? -magnitude : magnitude;
    if (tooLarge || signedValue > INT32_MAX || signedValue < INT32_MIN) return ScanResult::OutOfRange;
    *value = static_cast<int32_t>(signedValue);
    return ScanResult::Read;
}
