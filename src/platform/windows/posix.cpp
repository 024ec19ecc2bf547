#include "platform/windows/posix.h"

#include <windows.h>

#include "platform/windows/include/dlfcn.h"

#include <cstdarg>
#include <cstring>

namespace {

int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        default: return EIO;
    }
}

int FailWith(DWORD error) {
    errno = ErrnoOf(error);
    return -1;
}

// Files open in binary mode, as everywhere else, from the start: the C
// library's text mode would turn every "\n" written into "\r\n" and end a
// read at the first byte 26.
int BinaryFiles() {
    _fmode = _O_BINARY;
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return 0;
}
const int binaryFiles = BinaryFiles();

// The byte flock locks: far past any end, so reading and writing stay free.
constexpr DWORD LOCK_OFFSET_HIGH = 0x7FFFFFFF;

}  // namespace

int flock(int fd, int operation) {
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (file == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED place{};
    place.OffsetHigh = LOCK_OFFSET_HIGH;
    if ((operation & LOCK_UN) != 0) return UnlockFileEx(file, 0, 1, 0, &place) ? 0 : FailWith(GetLastError());
    DWORD flags = (operation & LOCK_EX) != 0 ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if ((operation & LOCK_NB) != 0) flags |= LOCKFILE_FAIL_IMMEDIATELY;
    if (LockFileEx(file, flags, 0, 1, 0, &place)) return 0;
    errno = EWOULDBLOCK;
    return -1;
}

int mkostemp(char* pattern, int flags) {
    const size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    unsigned long long state = static_cast<unsigned long long>(now.QuadPart) ^ (GetCurrentProcessId() * 0x9E3779B97F4A7C15ull);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = length - 6; i < length; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            pattern[i] = LETTERS[state % (sizeof LETTERS - 1)];
        }
        // Shared for deleting too, so that it can be renamed while open.
        const HANDLE file = CreateFileA(pattern, GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return FailWith(GetLastError());
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY | (flags & O_CLOEXEC));
        if (fd < 0) {
            CloseHandle(file);
            DeleteFileA(pattern);
            errno = EMFILE;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int fsync(int fd) {
    return _commit(fd);
}

int fchmod(int, mode_t) {
    return 0;
}

int fchown(int, int, int) {
    return 0;
}

int geteuid() {
    return 0;
}

int getegid() {
    return 0;
}

int lstat(const char* path, struct stat* info) {
    return stat(path, info);
}

int link(const char* existing, const char* path) {
    if (CreateHardLinkA(path, existing, nullptr)) return 0;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return FailWith(error);
    errno = ENOTSUP;  // no hard links here (FAT): the caller renames instead
    return -1;
}

int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name) != nullptr) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

int unsetenv(const char* name) {
    return _putenv_s(name, "") == 0 ? 0 : -1;
}

int WindowsRename(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    return FailWith(GetLastError());
}

void* dlopen(const char* name, int flags) {
    if (std::strcmp(name, "libSDL2-2.0.so.0") == 0) name = "SDL2.dll";
    if ((flags & RTLD_NOLOAD) != 0) return reinterpret_cast<void*>(GetModuleHandleA(name));
    return reinterpret_cast<void*>(LoadLibraryA(name));
}

void* dlsym(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

int dlclose(void*) {
    return 0;  // libraries stay loaded until the game ends
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
    if (std::strcmp(path, "/proc/self/exe") != 0) {
        errno = EINVAL;
        return -1;
    }
    const DWORD length = GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size));
    if (length == 0 || length >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    for (DWORD i = 0; i < length; ++i) {
        if (buffer[i] == '\\') buffer[i] = '/';
    }
    return static_cast<ssize_t>(length);
}

std::FILE* WindowsTmpfile() {
    char folder[MAX_PATH + 1];
    char path[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "qv", 0, path) == 0) return nullptr;
    const HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(path);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "w+b");
    if (stream == nullptr) _close(fd);
    return stream;
}

std::FILE* fmemopen(void* text, size_t size, const char*) {
    std::FILE* stream = WindowsTmpfile();
    if (stream == nullptr) return nullptr;
    if (std::fwrite(text, 1, size, stream) != size || std::fseek(stream, 0, SEEK_SET) != 0) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

int WindowsOpen(const char* path, int flags, ...) {
    DWORD access = GENERIC_READ;
    if ((flags & O_ACCMODE) == O_WRONLY) access = GENERIC_WRITE;
    if ((flags & O_ACCMODE) == O_RDWR) access = GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) != 0) {
        disposition = (flags & O_EXCL) != 0 ? CREATE_NEW : (flags & O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
    } else if ((flags & O_TRUNC) != 0) {
        disposition = TRUNCATE_EXISTING;
    }
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if ((flags & O_CREAT) != 0) {
        va_list rest;
        va_start(rest, flags);
        const int mode = va_arg(rest, int);
        va_end(rest);
        if ((mode & _S_IWRITE) == 0) attributes = FILE_ATTRIBUTE_READONLY;
    }
    const HANDLE file = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    disposition, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FailWith(GetLastError());
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file),
                                   (flags & (O_ACCMODE | O_APPEND | O_CLOEXEC)) | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        errno = EMFILE;
    }
    return fd;
}

#undef signal
SignalHandler WindowsSignal(int number, SignalHandler handler) {
    if (number == SIGXFSZ) return SIG_DFL;
    return std::signal(number, handler);
}
