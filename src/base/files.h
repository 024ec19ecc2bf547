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

// Writes size bytes as the file at path. On success returns true; on failure
// path is left as it was, nothing is left behind, and *why (when not null)
// says what failed and why, for example "writing view.bmp: No space left on
// device".
// - A regular file (or nothing yet) is replaced whole: the bytes go to a new
//   temporary file of a unique name beside it, created so that it cannot be
//   anything that was there before (never a link planted at that name), and
//   synced to disk before it is renamed over path. A replaced file keeps its
//   permission bits (rwx for owner, group and others) and, where we may give
//   it, its owner; a file with no write permission is refused, not replaced.
// - A link to a file, or to nothing, is replaced by a new file of ours with
//   the mode new files get (the umask's); nothing is taken from the file it
//   led to, which is left as it was.
// - No file written ever gets the setuid, setgid or sticky bit.
// - A character device or a FIFO (/dev/stdout, a pipe) is written to as it is.
// - Anything else (a folder, a socket) is refused.
// Callers: the settings save, the level tool's outputs and the icon tool.
bool ReplaceFile(const char* path, const void* bytes, size_t size, std::string* why = nullptr);

// As ReplaceFile for a name that must not exist yet: the file appears whole
// or not at all and nothing of that name is ever written over. When the name
// is taken (even by a dangling link), returns false with *taken set.
// Caller: the desktop's screenshots.
bool SaveNewFile(const char* path, const void* bytes, size_t size, std::string* why, bool* taken);

// Whether name is one of the temporary files ReplaceFile and SaveNewFile
// make beside target (a file name without its folder). Stale ones, left by a
// run that was killed while writing, are never written to again; the next
// saves of the same file remove those no run is still writing, a few each
// time (a save reads only the first few thousand names of a folder).
bool IsTemporaryName(const std::string& name, const std::string& target);
