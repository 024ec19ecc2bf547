// Opening the game's files safely: only regular files are read, and a file is
// replaced only once its new contents are wholly on disk.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Opens path for reading ("rb") when it is a regular file. A FIFO, a device or
// a directory is refused without blocking, so no file a player drops into the
// game folder can hold the game. On failure returns null and, when why is not
// null, sets *why to the reason ("No such file or directory", "not a regular
// file", ...); errno is ENOENT only when the file does not exist.
// Callers: the level loader (and through it the maze selection), the
// settings, the pictures, the font, the level tool.
std::FILE* OpenRegularFile(const char* path, const char** why = nullptr);

// Writes size bytes to "<path>.new" beside path and renames it over path. On
// success returns true. On failure path is left as it was, the temporary file
// is removed, and *why (when not null) says what failed and why, for example
// "writing view.bmp.new: No space left on device".
// Callers: the settings save, the desktop's screenshots, the level tool's
// outputs and the icon tool.
bool ReplaceFile(const char* path, const void* bytes, size_t size, std::string* why = nullptr);
