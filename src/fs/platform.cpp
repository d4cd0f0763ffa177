// SPDX-License-Identifier: GPL-3.0-or-later
#include "fs/platform.h"

#include "fs/fileNames.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace pm::platform {

namespace {

// Turns the return code of a system call into a result: -1 is the failure errno describes.
Result<void> checked(long rc)
{
    if (rc == -1)
        return lastError();
    return {};
}

} // namespace

Error lastError()
{
    // Copied first, because the calls that build the text may change errno themselves. For the
    // same reason nothing else may run between the failing call and this one.
    const int code = errno;
    return Error{QString::fromLocal8Bit(std::strerror(code)), code};
}

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    // Moved onto itself, it would close its descriptor and then keep the closed number, which the
    // next open could hand to someone else.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

// The member becomes -1 before the system call runs, so the destructor finds nothing to do
// afterwards, even when this reports a failure. Called on one that is not open, it fails with
// EBADF.
Result<void> FileDescriptor::close()
{
    // The descriptor is gone whatever close says, so it is never closed twice.
    return checked(::close(std::exchange(m_fd, -1)));
}

namespace {

// One entry of the table that at() searches. It shares the descriptor with its DirectoryBinding
// and with the At values made from it.
struct Bound {
    QString path; // absolute, clean, without a trailing slash ("/" for the root)
    std::shared_ptr<const FileDescriptor> fd;
};

// Guards g_bound: lookups share it, while binding and releasing take it alone.
std::shared_mutex g_boundLock;
std::vector<Bound> g_bound;

// The name of `path` relative to `dir`: "." for dir itself, empty when it is not below dir.
QString relativeTo(const QString &dir, const QString &path)
{
    if (path == dir)
        return QStringLiteral(".");
    const bool root = dir == QLatin1String("/");
    // A common prefix is not enough. For dir "/a/b", the path "/a/bc" starts with it too, but its
    // character 4 is "c" and not a slash, so it is not below. The root is exempt because its own
    // slash is already the separator.
    if (!path.startsWith(dir) || (!root && (path.size() <= dir.size() || path.at(dir.size()) != QLatin1Char('/'))))
        return {};
    // For dir "/a/b" and path "/a/b/c" this cuts 5 characters and leaves "c"; for the root it cuts
    // only the leading slash.
    const QString rest = path.mid(root ? 1 : dir.size() + 1);
    // A path that ends in a slash ("/a/b/") leaves nothing here. It still means dir itself, and an
    // empty result would say that it is not below.
    return rest.isEmpty() ? QStringLiteral(".") : rest;
}

// The deepest bound directory that holds `path`, and the name below it.
std::optional<std::pair<std::shared_ptr<const FileDescriptor>, QString>> boundHolding(const QString &path)
{
    // Bound paths are absolute, so a relative one cannot match; at() then leaves it to the working
    // directory.
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    std::shared_lock lock(g_boundLock);
    std::optional<std::pair<std::shared_ptr<const FileDescriptor>, QString>> best;
    qsizetype bestLength = -1;
    for (const Bound &b : g_bound) {
        // Only a longer path can win. With "/a" and "/a/b" bound, "/a/b/c" resolves to "c" in the
        // second, whichever was bound first. Of two bindings with the same path, the earlier one
        // is used until it is released.
        if (b.path.size() <= bestLength)
            continue;
        if (QString rest = relativeTo(b.path, path); !rest.isEmpty()) {
            best = std::make_pair(b.fd, std::move(rest));
            bestLength = b.path.size();
        }
    }
    return best;
}

} // namespace

At at(const QString &path)
{
    if (auto bound = boundHolding(path)) {
        // The number is read before the shared pointer moves into the At, which then keeps that
        // number valid.
        const int fd = bound->first->get();
        return At{fd, encodeFileName(bound->second), std::move(bound->first)};
    }
    return At{AT_FDCWD, encodeFileName(path), nullptr};
}

QString listingPath(const QString &path)
{
    // With "/a" bound on descriptor 7, "/a/b" becomes "/proc/self/fd/7/b". Unlike an At, this text
    // keeps nothing open, so it must be used while the directory is still bound.
    if (const auto bound = boundHolding(path))
        return QStringLiteral("/proc/self/fd/%1/").arg(bound->first->get()) + bound->second;
    return path;
}

DirectoryBinding::~DirectoryBinding()
{
    release();
}

// The table refers to the descriptor and not to the binding object, so a move leaves the table
// alone. The source is left without a descriptor, and its release() does nothing.
DirectoryBinding::DirectoryBinding(DirectoryBinding &&other) noexcept
    : m_fd(std::move(other.m_fd))
    , m_path(std::move(other.m_path))
{
}

DirectoryBinding &DirectoryBinding::operator=(DirectoryBinding &&other) noexcept
{
    if (this != &other) {
        // The entry held so far is dropped first; once m_fd is overwritten, release() could no
        // longer find it in the table.
        release();
        m_fd = std::move(other.m_fd);
        m_path = std::move(other.m_path);
    }
    return *this;
}

void DirectoryBinding::release()
{
    if (!m_fd)
        return;
    std::unique_lock lock(g_boundLock);
    // Matched by descriptor rather than by path, so another binding of the same path stays in
    // place.
    std::erase_if(g_bound, [this](const Bound &b) { return b.fd == m_fd; });
    m_fd.reset(); // closed once no call in progress holds it either
}

Result<DirectoryBinding> DirectoryBinding::bindOpened(int fd, const QString &absolutePath)
{
    DirectoryBinding b;
    b.m_fd = std::make_shared<const FileDescriptor>(fd);
    b.m_path = absolutePath;
    // Declared after b, so it is unlocked before b is destroyed: release() takes the same lock and
    // would wait for itself otherwise.
    std::unique_lock lock(g_boundLock);
    g_bound.push_back(Bound{absolutePath, b.m_fd});
    return b;
}

Result<DirectoryBinding> DirectoryBinding::bind(const QString &absolutePath)
{
    // Opened by its path as it stands, without at(), so directories bound already have no say in
    // what is opened.
    const QByteArray name = encodeFileName(absolutePath);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    return bindOpened(fd, absolutePath);
}

Result<DirectoryBinding> DirectoryBinding::bindAgain(const QString &absolutePath)
{
    // Held in a variable until openat has returned, because it keeps the outer directory open. If
    // the path itself is bound already, the name is "." and the same directory is opened again.
    const At where = at(absolutePath);
    const int fd = ::openat(where.directory, where.name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    return bindOpened(fd, absolutePath);
}

Result<DirectoryBinding> DirectoryBinding::bindInside(const DirectoryBinding &parent, const QString &name,
                                                      const QString &absolutePath)
{
    // The parent may be default-constructed or moved from.
    if (!parent.m_fd)
        return Error{QStringLiteral("no directory to open it in"), EBADF};
    const QByteArray encoded = encodeFileName(name);
    // O_NOFOLLOW concerns only the last component, so the name is meant to be a single one.
    const int fd = ::openat(parent.m_fd->get(), encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    return bindOpened(fd, absolutePath);
}

At at(const FileDescriptor &directory, const QString &name)
{
    // Nothing is kept alive here: the caller must hold the directory open for as long as it uses
    // the result.
    return At{directory.get(), encodeFileName(name), nullptr};
}

Result<FileDescriptor> open(const At &where, int flags, unsigned mode)
{
    const int fd = ::openat(where.directory, where.name.constData(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return lastError();
    return FileDescriptor(fd);
}

Result<struct stat> status(const FileDescriptor &fd)
{
    struct stat st {};
    if (const auto r = checked(::fstat(fd.get(), &st)); !r)
        return r.error();
    return st;
}

Result<struct stat> linkStatus(const At &where)
{
    struct stat st {};
    if (const auto r = checked(::fstatat(where.directory, where.name.constData(), &st, AT_SYMLINK_NOFOLLOW)); !r)
        return r.error();
    return st;
}

Result<struct stat> targetStatus(const At &where)
{
    struct stat st {};
    if (const auto r = checked(::fstatat(where.directory, where.name.constData(), &st, 0)); !r)
        return r.error();
    return st;
}

bool mayWrite(const At &where)
{
    // Every failure counts as no, including a name that does not exist.
    return ::faccessat(where.directory, where.name.constData(), W_OK, AT_EACCESS) == 0;
}

Result<void> mayCreateIn(const At &where)
{
    // A new name needs both permissions on the directory: writing to change it and searching to
    // reach names in it.
    return checked(::faccessat(where.directory, where.name.constData(), W_OK | X_OK, AT_EACCESS));
}

bool mayList(const At &where)
{
    // Without AT_EACCESS the check uses the real ids. As in mayWrite, a failure of any kind is a
    // no.
    return ::faccessat(where.directory, where.name.constData(), R_OK | X_OK, 0) == 0;
}

// May give fewer bytes than asked before the end of the file, so a caller that needs them all has
// to call again.
Result<qsizetype> read(const FileDescriptor &fd, char *data, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::read(fd.get(), data, static_cast<size_t>(size));
        if (n >= 0)
            return qsizetype(n);
        if (errno != EINTR)
            return lastError();
    }
}

// The descriptor's own file position is neither used nor moved, so calls on the same descriptor do
// not disturb each other.
Result<qsizetype> readAt(const FileDescriptor &fd, char *data, qsizetype size, qint64 offset)
{
    for (;;) {
        const ssize_t n = ::pread(fd.get(), data, static_cast<size_t>(size), static_cast<off_t>(offset));
        if (n >= 0)
            return qsizetype(n);
        if (errno != EINTR)
            return lastError();
    }
}

Result<void> writeAll(const FileDescriptor &fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype size = bytes.size();
    // A write may take only part of the bytes: if 4 of 10 are taken, the next round starts at byte
    // 4 with 6 left. After an error, what earlier rounds wrote stays in the file.
    while (size > 0) {
        const ssize_t n = ::write(fd.get(), data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        data += n;
        size -= n;
    }
    return {};
}

// Offset 0 with length 0 covers the file to its end. The result is ignored because this is only a
// head start: it does not make the data durable, which still takes flush or flushFileSystem.
void startWriteback(const FileDescriptor &fd)
{
    ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

// The mode is applied as given; the file creation mask, which trims the mode of a file made by
// open, has no part in it.
Result<void> setMode(const FileDescriptor &fd, unsigned mode)
{
    return checked(::fchmod(fd.get(), static_cast<mode_t>(mode)));
}

// Changing the owner can clear the set-user-ID and set-group-ID bits, so a mode that has them must
// be set after this.
Result<void> setOwner(const FileDescriptor &fd, unsigned owner, unsigned group)
{
    return checked(::fchown(fd.get(), static_cast<uid_t>(owner), static_cast<gid_t>(group)));
}

Result<void> setModified(const FileDescriptor &fd, long long modifiedNs)
{
    // The first entry is the access time, the second the modification time. 1500000000 ns becomes
    // 1 s and 500000000 ns.
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(modifiedNs / 1000000000LL), static_cast<long>(modifiedNs % 1000000000LL)}};
    return checked(::futimens(fd.get(), times));
}

Result<ExtendedAttributes> extendedAttributes(const FileDescriptor &fd)
{
    ExtendedAttributes attributes;
    // Sized by asking first; asked again if one was added meanwhile (ERANGE).
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::flistxattr(fd.get(), nullptr, 0);
        // A file system without extended attributes is no failure: the file simply has none.
        if (size < 0)
            return errno == ENOTSUP ? Result<ExtendedAttributes>(attributes) : Result<ExtendedAttributes>(lastError());
        if (size == 0)
            return attributes;
        QByteArray names(qsizetype(size), Qt::Uninitialized);
        const ssize_t listed = ::flistxattr(fd.get(), names.data(), static_cast<size_t>(names.size()));
        if (listed < 0) {
            if (errno == ERANGE)
                continue;
            return lastError();
        }
        // The list may have shrunk since its size was asked; the unused tail of the buffer is
        // uninitialized.
        names.truncate(qsizetype(listed));
        bool again = false;
        // Each name ends with a NUL, so the split gives one empty piece after the last name, which
        // is skipped.
        for (const QByteArray &name : names.split('\0')) {
            if (name.isEmpty())
                continue;
            const ssize_t valueSize = ::fgetxattr(fd.get(), name.constData(), nullptr, 0);
            if (valueSize < 0) {
                if (errno == ENODATA)
                    continue; // removed meanwhile
                return lastError();
            }
            QByteArray value(qsizetype(valueSize), Qt::Uninitialized);
            const ssize_t got =
                ::fgetxattr(fd.get(), name.constData(), value.data(), static_cast<size_t>(value.size()));
            if (got < 0) {
                // The value grew between the two calls. The whole reading starts over, so the
                // result does not mix two attempts.
                if (errno == ERANGE) {
                    again = true;
                    break;
                }
                if (errno == ENODATA)
                    continue;
                return lastError();
            }
            value.truncate(qsizetype(got));
            attributes.emplace_back(name, value);
        }
        if (!again)
            return attributes;
        // What this attempt gathered would otherwise appear twice after the next one.
        attributes.clear();
    }
    return Error{QStringLiteral("its extended attributes kept changing while they were read"), EAGAIN};
}

// With flags 0 the attribute is created, or replaced if it exists.
Result<void> setExtendedAttribute(const FileDescriptor &fd, const QByteArray &name, const QByteArray &value)
{
    return checked(::fsetxattr(fd.get(), name.constData(), value.constData(), static_cast<size_t>(value.size()), 0));
}

Result<void> removeExtendedAttribute(const FileDescriptor &fd, const QByteArray &name)
{
    return checked(::fremovexattr(fd.get(), name.constData()));
}

Result<void> rename(const At &from, const At &to)
{
    return checked(::renameat(from.directory, from.name.constData(), to.directory, to.name.constData()));
}

Result<void> renameNoReplace(const At &from, const At &to)
{
    return checked(
        ::renameat2(from.directory, from.name.constData(), to.directory, to.name.constData(), RENAME_NOREPLACE));
}

Result<void> exchange(const At &a, const At &b)
{
    return checked(::renameat2(a.directory, a.name.constData(), b.directory, b.name.constData(), RENAME_EXCHANGE));
}

// Fails with EEXIST when the new name is taken. With flags 0, a symbolic link at the old name is
// linked itself, not its target.
Result<void> link(const At &from, const At &to)
{
    return checked(::linkat(from.directory, from.name.constData(), to.directory, to.name.constData(), 0));
}

Result<FileDescriptor> openUnnamed(const At &directory, unsigned mode)
{
    // O_EXCL must stay out of these flags: with O_TMPFILE it would forbid linkOpenFile to name the
    // file later.
    return open(directory, O_TMPFILE | O_WRONLY, mode);
}

Result<void> linkOpenFile(const FileDescriptor &fd, const At &to)
{
    // Through /proc any process may name a file it holds open; AT_EMPTY_PATH would need a
    // capability most users do not have.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.get());
    // The /proc entry is itself a link, so it has to be followed to reach the open file.
    Result<void> linked =
        checked(::linkat(AT_FDCWD, self.constData(), to.directory, to.name.constData(), AT_SYMLINK_FOLLOW));
    // ENOENT can also mean that the target directory is gone. Only when /proc/self/fd cannot be
    // reached is the other way tried.
    if (!linked && linked.error().code == ENOENT && ::access("/proc/self/fd", X_OK) != 0)
        linked = checked(::linkat(fd.get(), "", to.directory, to.name.constData(), AT_EMPTY_PATH));
    return linked;
}

int reserveDescriptors(int count)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return count;
    const rlim_t wanted = rlim_t(count);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        struct rlimit raised = limit;
        // For 10496 wanted with a soft limit of 1024, a hard limit of 4096 gives 4096, and a hard
        // limit of 524288 gives 10496. The hard limit itself is never changed.
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // If raising failed, limit still holds the old values, so the caller learns the lower number.
    const int available = limit.rlim_cur == RLIM_INFINITY ? count : int(std::min(limit.rlim_cur, wanted));
    // Descriptors count from 0, so available - 1 is the highest number needed. Duplicating onto
    // it, or onto the next free one above, makes the table grow, and it stays grown after both are
    // closed. Failures are ignored, as this only saves time later.
    if (const int probe = ::open("/", O_PATH | O_CLOEXEC); probe >= 0) {
        // The table grows to hold the highest descriptor asked for.
        if (const int high = ::fcntl(probe, F_DUPFD_CLOEXEC, available - 1); high >= 0)
            ::close(high);
        ::close(probe);
    }
    return available;
}

std::optional<unsigned> fileCreationMask()
{
    // Read once, on the first call; a later change of the mask is not seen.
    static const std::optional<unsigned> mask = []() -> std::optional<unsigned> {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            // The value is octal: "Umask:" followed by a tab and "0022" gives 18.
            const unsigned value = line.mid(6).trimmed().toUInt(&ok, 8);
            return ok ? std::optional<unsigned>(value) : std::nullopt;
        }
        return std::nullopt;
    }();
    return mask;
}

// Removes a symbolic link itself, not its target, and refuses a directory.
Result<void> unlink(const At &where)
{
    return checked(::unlinkat(where.directory, where.name.constData(), 0));
}

// The file creation mask trims this mode, as it does for open.
Result<void> makeDirectory(const At &where, unsigned mode)
{
    return checked(::mkdirat(where.directory, where.name.constData(), static_cast<mode_t>(mode)));
}

Result<void> removeDirectory(const At &where)
{
    return checked(::unlinkat(where.directory, where.name.constData(), AT_REMOVEDIR));
}

namespace {

// Translates the file type bits of a stat mode into the constants readdir uses, so that entry sees
// one kind of value from either source.
unsigned char typeOfMode(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return DT_REG;
    case S_IFDIR:
        return DT_DIR;
    case S_IFLNK:
        return DT_LNK;
    case S_IFIFO:
        return DT_FIFO;
    case S_IFSOCK:
        return DT_SOCK;
    case S_IFCHR:
        return DT_CHR;
    case S_IFBLK:
        return DT_BLK;
    default:
        return DT_UNKNOWN;
    }
}

} // namespace

Result<void> readDirectory(const At &where, const std::function<void(QByteArrayView name, unsigned char type)> &entry)
{
    // An empty wanted takes every name.
    return readDirectory(where, nullptr, entry);
}

Result<void> readDirectory(const At &where, const std::function<bool(QByteArrayView name)> &wanted,
                           const std::function<void(QByteArrayView name, unsigned char type)> &entry)
{
    const int fd = ::openat(where.directory, where.name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    // On success the stream owns the descriptor and closedir closes it; only on failure does it
    // have to be closed here.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        // Taken before close, which may change errno.
        const Error failed = lastError();
        ::close(fd);
        return failed;
    }
    const std::unique_ptr<DIR, int (*)(DIR *)> owned(dir, ::closedir);
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on each round because the callbacks and fstatat may have set it.
        errno = 0;
        const struct dirent *e = ::readdir(dir);
        if (!e) {
            if (errno != 0)
                return lastError();
            break;
        }
        const char *name = e->d_name;
        // Only "." and ".." themselves are left out; names such as ".a" or "..a" go through.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        // Asked before the type, so a name that is not wanted costs no fstatat.
        if (wanted && !wanted(QByteArrayView(name)))
            continue;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            // Some file systems do not say; the name itself is asked, a link is not followed.
            struct stat st {};
            if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = typeOfMode(st.st_mode);
        }
        entry(QByteArrayView(name), type);
    }
    return {};
}

Result<std::vector<DirectoryEntry>> listDirectory(const At &where)
{
    std::vector<DirectoryEntry> entries;
    const Result<void> read = readDirectory(where, [&entries](QByteArrayView name, unsigned char type) {
        entries.push_back(DirectoryEntry{decodeFileName(name), type});
    });
    // An error partway through discards the entries gathered so far; a caller never gets a partial
    // list.
    if (!read)
        return read.error();
    return entries;
}

long nameLimit(const At &where)
{
    // The name must lead to a directory. If it cannot be opened as one, the limit is taken as
    // unknown.
    const FileDescriptor fd(::openat(where.directory, where.name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const long limit = fd.isOpen() ? ::fpathconf(fd.get(), _PC_NAME_MAX) : -1;
    return limit > 0 ? limit : 255;
}

Result<void> flushFileSystem(const FileDescriptor &fd)
{
    return checked(::syncfs(fd.get()));
}

Result<void> flush(const FileDescriptor &fd)
{
    // Flushing a file does not cover its name: after a creation or rename, the directory has to be
    // flushed too.
    return checked(::fsync(fd.get()));
}

Result<void> lockExclusive(const FileDescriptor &fd, bool wait)
{
    for (;;) {
        // The lock belongs to the open file and not to the process, so a second open of the same
        // file within this process competes for it as well.
        const Result<void> locked = checked(::flock(fd.get(), wait ? LOCK_EX : LOCK_EX | LOCK_NB));
        if (locked || locked.error().code != EINTR)
            return locked;
    }
}

} // namespace pm::platform
