#include "common/FullDisk.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace {

std::atomic<bool> armed{false};
std::string folder;   // with a trailing slash
long long room = 0;   // bytes that still fit
int refused = 0;

bool UnderFolder(int fd)
{
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return strncmp(path, folder.c_str(), folder.size()) == 0;
}

std::atomic<bool> flushArmed{false};
std::string flushPrefix;
int flushError = 0;
int flushesRefused = 0;

// True when fd is a file whose own name begins with the prefix whose flushes fail.
bool FlushFails(int fd)
{
    if (!flushArmed.load())
        return false;
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    const char *slash = strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    if (strncmp(name, flushPrefix.c_str(), flushPrefix.size()) != 0)
        return false;
    ++flushesRefused;
    errno = flushError;
    return true;
}

} // namespace

extern "C" int fsync(int fd)
{
    using TSync = int (*)(int);
    static const TSync next = reinterpret_cast<TSync>(dlsym(RTLD_NEXT, "fsync"));
    return FlushFails(fd) ? -1 : next(fd);
}

// Every write of the test program passes here first; only writes into the full folder are changed.
extern "C" ssize_t write(int fd, const void *buf, size_t count)
{
    using TWrite = ssize_t (*)(int, const void *, size_t);
    static const TWrite next = reinterpret_cast<TWrite>(dlsym(RTLD_NEXT, "write"));
    if (armed.load() && UnderFolder(fd)) {
        if (room <= 0) {
            ++refused;
            errno = ENOSPC;
            return -1;
        }
        // What still fits goes in; the system reports the short write and fails the next one.
        const size_t part = count < size_t(room) ? count : size_t(room);
        const ssize_t written = next(fd, buf, part);
        if (written > 0)
            room -= written;
        return written;
    }
    return next(fd, buf, count);
}

TFullDisk::TFullDisk(const QString &Folder, long long Room)
{
    folder = Folder.toStdString() + "/";
    room = Room;
    refused = 0;
    armed = true;
}

TFullDisk::~TFullDisk()
{
    armed = false;
}

int TFullDisk::Refused() const
{
    return refused;
}

TFailingFlush::TFailingFlush(const QString &NamePrefix, int Error)
{
    flushPrefix = NamePrefix.toStdString();
    flushError = Error;
    flushesRefused = 0;
    flushArmed = true;
}

TFailingFlush::~TFailingFlush()
{
    flushArmed = false;
}

int TFailingFlush::Refused() const
{
    return flushesRefused;
}
