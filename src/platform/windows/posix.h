// The POSIX calls the game's files and the desktop layer make, for Windows
// (mingw-w64). The Windows build includes this first in every file
// (CMakeLists.txt), so the code above the platform is the same on every
// system. Where Windows has a call of the same name that behaves otherwise,
// the difference is named here:
//   - rename replaces an existing file, as POSIX rename does (the C
//     library's refuses to);
//   - mkostemp makes a file that can be renamed while it is open, as
//     ReplaceFile does with its temporary;
//   - open shares a file for deleting and renaming too, so that a file one
//     run has open can still be replaced or removed (a stale temporary, say);
//   - flock locks a byte far past the end of the file, so a locked file can
//     still be read and written;
//   - owners and modes are Windows' own: fchmod, fchown and the user ids do
//     nothing, lstat is stat (links are not looked at), link is a hard link.
#pragma once

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

// Every program keeps its own main: SDL 1.2's for Windows would rename it
// and send standard output and standard error into files.
#include <SDL_main.h>
#undef main

#define O_CLOEXEC _O_NOINHERIT
#define O_NONBLOCK 0
#define O_NOFOLLOW 0
#define O_NOCTTY 0
#define O_DIRECTORY 0

// No symbolic links are looked at (lstat is stat), so nothing is one.
#define S_ISLNK(mode) 0
// mingw-w64's dirent has no d_type; its d_ino is always zero, which reads as
// DT_UNKNOWN, so every name read is looked at by its own fstat, as on file
// systems that give no types.
#define d_type d_ino
#define DT_UNKNOWN 0
#define DT_REG 8

// Windows has no file size limit, nor its signal: asking to ignore it does
// nothing (the C library's signal would take the number for a fault).
#define SIGXFSZ 25
using SignalHandler = void (*)(int);
SignalHandler WindowsSignal(int signal, SignalHandler handler);
namespace std {
using ::WindowsSignal;
}
#define signal WindowsSignal

#define F_GETFL 3
#define F_SETFL 4
inline int fcntl(int, int, ...) {
    return 0;  // no descriptor flags to read or change
}

#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8
int flock(int fd, int operation);

int mkostemp(char* pattern, int flags);
int fsync(int fd);
int fchmod(int fd, mode_t mode);
int fchown(int fd, int owner, int group);
int geteuid();
int getegid();
int lstat(const char* path, struct stat* info);
int link(const char* existing, const char* path);
// Only "/proc/self/exe" is known: the program's path, with / between names.
ssize_t readlink(const char* path, char* buffer, size_t size);
// A stream reading size bytes of text (a temporary file that goes when
// closed; the C library's tmpfile would make it in the drive's root folder,
// which a player may not write).
std::FILE* fmemopen(void* text, size_t size, const char* mode);
std::FILE* WindowsTmpfile();
int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);
inline int mkdir(const char* path, mode_t) {
    return _mkdir(path);
}

int WindowsOpen(const char* path, int flags, ...);
#define open WindowsOpen

int WindowsRename(const char* from, const char* to);
namespace std {
using ::WindowsRename;
}
#define rename WindowsRename
namespace std {
using ::WindowsTmpfile;
}
#define tmpfile WindowsTmpfile
