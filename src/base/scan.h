// Reading integers from the game's text files the way the "%i" conversion of
// fscanf reads them, without its undefined behaviour on values that do not
// fit an int.
#pragma once

#include <cstdint>
#include <cstdio>

enum class ScanResult {
    Read,        // a value was read
    NotANumber,  // no number here (or the end of the file): nothing usable was read
    OutOfRange,  // a number that does not fit in 32 bits; its digits were consumed
};

// Skips white space, then reads an optional sign and a number: hexadecimal
// after 0x or 0X, octal after a leading 0, decimal otherwise. On Read, *value
// is set; otherwise *value is untouched. Characters that cannot belong to the
// number are left in the file, as fscanf leaves them.
ScanResult ScanInteger(std::FILE* file, int32_t* value);

// Skips any run of white space, as a "\n" in a scanf format does.
void SkipWhiteSpace(std::FILE* file);
