// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into patchmorph-cli with LD_PRELOAD by the journal fault tests: write(), fsync() and
// fdatasync() on a file or directory under .patchmorph/runs, or every syncfs(), fail with the
// errno PM_FAULT_ERRNO once PM_FAULT_AFTER such calls have gone through, and go on failing (or, with
// PM_FAULT_TIMES, fail that many times and then work again). PM_FAULT_OP names the call ("write",
// "fsync" or "syncfs"); "fsync-backup" makes fsync() and fdatasync() of a directory named backup
// fail instead.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<long> calls{0};

// Whether what `fd` is open on is under .patchmorph/runs or, with `backup`, is a directory named
// backup.
bool isWhere(int fd, bool backup)
{
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = 0;
    if (backup)
        return n > 7 && std::strcmp(path + n - 7, "/backup") == 0;
    return std::strstr(path, "/.patchmorph/runs") != nullptr;
}

bool fails(const char *op, int fd, bool journalsOnly)
{
    const char *want = std::getenv("PM_FAULT_OP");
    if (!want)
        return false;
    if (std::strcmp(op, "fsync") == 0 && std::strcmp(want, "fsync-backup") == 0) {
        if (!isWhere(fd, true))
            return false;
    } else if (std::strcmp(want, op) != 0 || (journalsOnly && !isWhere(fd, false))) {
        return false;
    }
    const char *after = std::getenv("PM_FAULT_AFTER");
    const char *times = std::getenv("PM_FAULT_TIMES");
    const long call = calls.fetch_add(1);
    const long first = after ? std::atol(after) : 0;
    if (call < first || (times && call >= first + std::atol(times)))
        return false;
    const char *code = std::getenv("PM_FAULT_ERRNO");
    errno = code ? std::atoi(code) : ENOSPC;
    return true;
}

template <typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void *data, size_t size)
{
    static ssize_t (*real)(int, const void *, size_t);
    if (!real)
        real = next<ssize_t (*)(int, const void *, size_t)>("write");
    if (fails("write", fd, true))
        return -1;
    return real(fd, data, size);
}

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = next<int (*)(int)>("fsync");
    if (fails("fsync", fd, true))
        return -1;
    return real(fd);
}

int fdatasync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = next<int (*)(int)>("fdatasync");
    if (fails("fsync", fd, true))
        return -1;
    return real(fd);
}

int syncfs(int fd)
{
    static int (*real)(int);
    if (!real)
        real = next<int (*)(int)>("syncfs");
    if (fails("syncfs", fd, false))
        return -1;
    return real(fd);
}

} // extern "C"
