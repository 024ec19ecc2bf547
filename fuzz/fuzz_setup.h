// What the fuzz targets share: the game as it runs headless on the scripted
// platform (src/platform/scripted/scripted.h, whose run-out is a finding), in a
// throw-away game folder.
#pragma once

#include <cstddef>
#include <cstdint>

// A 320x240 32-bit software surface as the screen, the font and the sixteen
// built compass pictures in a fresh temporary game folder made the working
// directory, and standard output sent to /dev/null (the game's diagnostic
// lines would flood the fuzzer's log). Called once per process, from
// LLVMFuzzerInitialize with its arguments: since the game opens its files
// relative to the working directory, the paths on the command line (inputs,
// corpus folders, artifact prefix) are first made absolute, and crash files
// go to the folder the fuzzer was started in.
void FuzzGameSetUp(int* argc, char*** argv);

// Writes the input as the file at path (relative to the game folder).
void FuzzWriteFile(const char* path, const uint8_t* data, size_t size);

// Says what went wrong, on the standard error the process started with, and
// aborts (the finding). A campaign closes the target's standard error
// (libFuzzer's -close_fd_mask=2, so that the game's diagnostic line for every
// refused input cannot fill the disk); this line still reaches the log.
[[noreturn]] void FuzzFinding(const char* what);
