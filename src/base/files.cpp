#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

bool Fail(std::string* why, const std::string& what, int error) {
    if (why != nullptr) *why = what + ": " + std::strerror(error);
    return false;
}

}  // namespace

bool ReplaceFile(const char* path, const void* bytes, size_t size, std::string* why) {
    const std::string temp = std::string(path) + ".new";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(why, "writing " + temp, errno);
    const char* next = static_cast<const char*>(bytes);
    size_t left = size;
    while (left > 0) {
        ssize_t written = write(fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            close(fd);
            unlink(temp.c_str());
            return Fail(why, "writing " + temp, error);
        }
        next += written;
        left -= static_cast<size_t>(written);
    }
    if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        const int error = errno;
        close(fd);
        unlink(temp.c_str());
        return Fail(why, "writing " + temp, error);
    }
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return Fail(why, "writing " + temp, error);
    }
    if (rename(temp.c_str(), path) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return Fail(why, std::string("replacing ") + path, error);
    }
    return true;
}
