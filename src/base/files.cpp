#include "base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

std::FILE* OpenRegularFile(const char* path, const char** why) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (why != nullptr) *why = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        if (why != nullptr) *why = std::strerror(error);
        errno = error;
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        if (why != nullptr) *why = "not a regular file";
        errno = EINVAL;
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        if (why != nullptr) *why = std::strerror(errno);
        close(fd);
    }
    return file;
}

namespace {

// Temporary files are ".<name>.new-XXXXXX" beside the file they replace:
// hidden, of a name no one picks, and made by mkostemp, which creates the
// file itself and fails on anything already there, a planted link included.
const char TEMPORARY_INFIX[] = ".new-";
constexpr size_t TEMPORARY_RANDOM = 6;  // the XXXXXX mkostemp fills in

// A stale temporary is removed only once no run holds its lock and it has
// not changed for this long (a writer locks it the moment it exists).
constexpr time_t STALE_SECONDS = 5;

bool Fail(std::string* why, const std::string& what, int error) {
    if (why != nullptr) *why = what + ": " + std::strerror(error);
    return false;
}

bool FailBecause(std::string* why, const std::string& what, const char* reason) {
    if (why != nullptr) *why = what + ": " + reason;
    return false;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const void* bytes, size_t size, int* error) {
    const char* next = static_cast<const char*>(bytes);
    size_t left = size;
    while (left > 0) {
        const ssize_t written = write(fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            *error = written < 0 ? errno : ENOSPC;
            return false;
        }
        next += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// A save looks for stale temporaries with a bounded effort, so that names
// planted in a shared folder cannot slow every save: it reads this many of
// the folder's names at most, and of the temporaries among them looks
// closely (open, lock, remove) at this many, chosen at random, so that a
// folder with more of them is cleared over several saves.
constexpr size_t STALE_NAMES_READ = 4096;
constexpr size_t STALE_CHECKS = 8;

// Removes the temporaries of target in folder that a killed run left: only
// regular files of the temporary name, unlocked and untouched for a while.
void RemoveStaleTemporaries(const std::string& folder, const std::string& target) {
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr) return;
    std::array<std::string, STALE_CHECKS> chosen;
    size_t seen = 0;  // temporaries among the names read
    timespec started {};
    clock_gettime(CLOCK_MONOTONIC, &started);
    uint64_t random = static_cast<uint64_t>(started.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32);
    for (size_t namesRead = 0; namesRead < STALE_NAMES_READ; ++namesRead) {
        const dirent* entry = readdir(entries);
        if (entry == nullptr) break;
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        if (!IsTemporaryName(entry->d_name, target)) continue;
        // Reservoir sampling: each temporary seen is as likely to be chosen.
        random = random * 6364136223846793005u + 1442695040888963407u;
        const size_t slot = seen < STALE_CHECKS ? seen : static_cast<size_t>((random >> 33) % (seen + 1));
        if (slot < STALE_CHECKS) chosen[slot] = entry->d_name;
        ++seen;
    }
    closedir(entries);
    const time_t now = time(nullptr);
    for (size_t k = 0; k < STALE_CHECKS && k < seen; ++k) {
        const std::string path = folder + "/" + chosen[k];
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && now - info.st_mtime >= STALE_SECONDS &&
            flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlink(path.c_str());
        }
        close(fd);
    }
}

// A temporary file beside path, still open and locked.
struct Temporary {
    std::string path;
    int fd = -1;
};

// Makes the temporary beside path and writes it whole and synced, with the
// given permission bits (never setuid, setgid or sticky) and the owner of
// *owner, where we may give it. On failure nothing is left behind and *why
// says what failed.
bool WriteTemporary(const std::string& path, const void* bytes, size_t size, mode_t mode, const struct stat* owner,
                    Temporary* temporary, std::string* why) {
    const std::string folder = FolderOf(path);
    const std::string name = NameOf(path);
    RemoveStaleTemporaries(folder, name);
    std::string pattern = folder + "/." + name + TEMPORARY_INFIX + std::string(TEMPORARY_RANDOM, 'X');
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Fail(why, "creating a file in " + folder, errno);
    flock(fd, LOCK_EX | LOCK_NB);  // marks it as being written; released when the run ends
    int error = 0;
    if (fchmod(fd, mode & 0777) != 0) error = errno;
    if (error == 0 && owner != nullptr && (owner->st_uid != geteuid() || owner->st_gid != getegid())) {
        if (fchown(fd, owner->st_uid, owner->st_gid) != 0) {
            // Not ours to give away: the file stays ours, as any new file would be.
        }
    }
    if (error == 0) WriteAll(fd, bytes, size, &error);
    // Filesystems that cannot sync (some virtual ones) say so; that is no failure.
    if (error == 0 && fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
    if (error != 0) {
        close(fd);
        unlink(pattern.c_str());
        return Fail(why, "writing " + path, error);
    }
    temporary->path = pattern;
    temporary->fd = fd;
    return true;
}

// Closes the temporary once it has its final name (the lock goes with it),
// and syncs the folder so that the new name survives a power cut.
bool FinishTemporary(const std::string& path, Temporary* temporary, std::string* why) {
    const int closed = close(temporary->fd);
    const int error = errno;
    temporary->fd = -1;
    int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    if (closed != 0) return Fail(why, "writing " + path, error);
    return true;
}

void DropTemporary(Temporary* temporary) {
    if (temporary->fd >= 0) close(temporary->fd);
    temporary->fd = -1;
    unlink(temporary->path.c_str());
}

// Writes straight into a character device or a FIFO, which cannot be
// replaced: /dev/stdout stays the link it is, /dev/full says it is full.
bool WriteDevice(const std::string& path, const void* bytes, size_t size, std::string* why) {
    // O_NONBLOCK: a FIFO that no one reads from must not hold the game.
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO) return FailBecause(why, "writing " + path, "no program is reading from it");
        return Fail(why, "writing " + path, errno);
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
        close(fd);
        return FailBecause(why, "writing " + path, "it changed while being opened");
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    int error = 0;
    const bool written = WriteAll(fd, bytes, size, &error);
    if (close(fd) != 0 && written) error = errno;
    if (!written || error != 0) return Fail(why, "writing " + path, error);
    return true;
}

// What the umask leaves of read and write for everyone, and always read and
// write for the owner, who must be able to save over the file again (the
// browser's file system reports a umask of 777).
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return (0666 & ~mask) | S_IRUSR | S_IWUSR;
}

enum class Existing {
    Nothing,      // or a link to a file or to nothing, which a new file replaces
    RegularFile,  // replaced, keeping its permission bits and its owner
    Device,       // a character device or a FIFO (or a link to one), written into
};

// What stands at path (the details of a regular file in *info); false with
// *why set when it must not be written. A link is looked through only to
// find a device: the file that replaces it is a new one of ours, and takes
// nothing (mode, owner, group) from what the link leads to, which may be
// anyone's, a setuid program included.
bool WhatIsThere(const std::string& path, struct stat* info, Existing* kind, std::string* why) {
    if (lstat(path.c_str(), info) != 0) {
        if (errno != ENOENT) return Fail(why, "writing " + path, errno);
        *kind = Existing::Nothing;
        return true;
    }
    const bool link = S_ISLNK(info->st_mode);
    if (link && stat(path.c_str(), info) != 0) {
        if (errno != ENOENT) return Fail(why, "writing " + path, errno);
        *kind = Existing::Nothing;  // a dangling link
        return true;
    }
    if (S_ISCHR(info->st_mode) || S_ISFIFO(info->st_mode)) {
        *kind = Existing::Device;
        return true;
    }
    if (S_ISDIR(info->st_mode)) return Fail(why, "writing " + path, EISDIR);
    if (!S_ISREG(info->st_mode)) return FailBecause(why, "writing " + path, "not a regular file");
    if (link) {
        *kind = Existing::Nothing;
        return true;
    }
    // A file marked read-only stays as it is, whoever runs the game.
    if ((info->st_mode & 0222) == 0) return FailBecause(why, "writing " + path, "the file is read-only");
    if (access(path.c_str(), W_OK) != 0) return Fail(why, "writing " + path, errno);
    *kind = Existing::RegularFile;
    return true;
}

}  // namespace

bool IsTemporaryName(const std::string& name, const std::string& target) {
    const std::string prefix = "." + target + TEMPORARY_INFIX;
    return name.size() == prefix.size() + TEMPORARY_RANDOM && name.compare(0, prefix.size(), prefix) == 0;
}

bool ReplaceFile(const char* path, const void* bytes, size_t size, std::string* why) {
    struct stat info {};
    Existing kind = Existing::Nothing;
    if (!WhatIsThere(path, &info, &kind, why)) return false;
    if (kind == Existing::Device) return WriteDevice(path, bytes, size, why);
    const bool existed = kind == Existing::RegularFile;
    Temporary temporary;
    if (!WriteTemporary(path, bytes, size, existed ? (info.st_mode & 0777) : NewFileMode(),
                        existed ? &info : nullptr, &temporary, why)) {
        return false;
    }
    // rename replaces the name itself: a link at path is replaced, never followed.
    if (rename(temporary.path.c_str(), path) != 0) {
        const int error = errno;
        DropTemporary(&temporary);
        return Fail(why, std::string("replacing ") + path, error);
    }
    return FinishTemporary(path, &temporary, why);
}

bool SaveNewFile(const char* path, const void* bytes, size_t size, std::string* why, bool* taken) {
    *taken = false;
    struct stat info {};
    if (lstat(path, &info) == 0) {
        *taken = true;
        return Fail(why, std::string("writing ") + path, EEXIST);
    }
    if (errno != ENOENT) return Fail(why, std::string("writing ") + path, errno);
    Temporary temporary;
    if (!WriteTemporary(path, bytes, size, NewFileMode(), nullptr, &temporary, why)) return false;
    // A hard link fails if the name was taken meanwhile; where the filesystem
    // has no hard links (FAT on a memory card), the name was checked just now.
    int error = 0;
    if (link(temporary.path.c_str(), path) == 0) {
        unlink(temporary.path.c_str());
    } else if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
        if (lstat(path, &info) == 0 || errno != ENOENT) error = EEXIST;
        else if (rename(temporary.path.c_str(), path) != 0) error = errno;
    } else {
        error = errno;
    }
    if (error != 0) {
        DropTemporary(&temporary);
        *taken = error == EEXIST;
        return Fail(why, std::string("writing ") + path, error);
    }
    return FinishTemporary(path, &temporary, why);
}
