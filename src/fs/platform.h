// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The POSIX calls a Run makes, and nothing else: every other file of the Run goes through these.
// Each call that fails gives the description of its errno (lastError), and open descriptors are
// owned by FileDescriptor, so none is leaked on an early return.
//
// Names are resolved as the *at calls resolve them, against a directory descriptor (At). Callers
// pass absolute paths; a Run binds its directory (DirectoryBinding), which opens it once, and from
// then on every path below it is resolved against that descriptor: the Run touches that directory
// only, even if its path is replaced by a link or renamed meanwhile.
//
// Why not QSaveFile: it flushes and renames one file at a time. A batch writes all of its
// temporary files first and flushes them with one file-system flush, puts every backup copy in
// place (and flushes backup/) before the first file is replaced, and takes a new name only with a
// rename that never replaces (RENAME_NOREPLACE); none of which QSaveFile can do.

#include "fs/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace pm::platform {

// The errno of the system call that just returned -1, with its description as the reason.
Error lastError();

// An open file or directory, closed when its owner goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now and says whether that worked (a delayed write error can show only here).
    Result<void> close();

private:
    int m_fd = -1;
};

// Names are turned into bytes by encodeFileName (run/fileNames.h), so a name that is not valid
// UTF-8 reaches the system call with its own bytes.

// A name and the directory it is resolved against.
struct At {
    int directory; // an open directory, or the working directory (AT_FDCWD)
    QByteArray name;
    // A bound directory stays open while a call made with this At is in progress, even if its
    // binding ends meanwhile on another thread.
    std::shared_ptr<const FileDescriptor> keep;
};
// An absolute path (or one relative to the working directory). A path at or below a bound
// directory is resolved against that directory's descriptor (the deepest one that holds it).
At at(const QString &path);

// A directory a Run works in, opened once. While the binding lives, every path at or below it that
// goes through at() is resolved against the descriptor: replacing the directory's path (or a
// directory on the way to it) by a link, or renaming it, does not take the Run elsewhere.
class DirectoryBinding {
public:
    DirectoryBinding() = default;
    ~DirectoryBinding();
    DirectoryBinding(DirectoryBinding &&other) noexcept;
    DirectoryBinding &operator=(DirectoryBinding &&other) noexcept;
    DirectoryBinding(const DirectoryBinding &) = delete;
    DirectoryBinding &operator=(const DirectoryBinding &) = delete;

    // Opens `absolutePath` (following a link the path itself holds: it is the directory chosen)
    // and binds it.
    static Result<DirectoryBinding> bind(const QString &absolutePath);
    // The same, opened as at() resolves `absolutePath`: within a directory bound already, through
    // that one's descriptor (a binding for a shorter time, of the directory a Run opened).
    static Result<DirectoryBinding> bindAgain(const QString &absolutePath);
    // Opens `name` inside the bound directory `parent`, refusing a link, and binds it as
    // `absolutePath`.
    static Result<DirectoryBinding> bindInside(const DirectoryBinding &parent, const QString &name,
                                               const QString &absolutePath);
    bool isBound() const { return m_fd != nullptr; }

private:
    static Result<DirectoryBinding> bindOpened(int fd, const QString &absolutePath);
    void release();
    std::shared_ptr<const FileDescriptor> m_fd;
    QString m_path;
};

// The path that lists the directory `path` is in: for a bound directory (or one below it) a path
// through its descriptor, so a listing sees the directory the Run opened.
QString listingPath(const QString &path);
At at(const FileDescriptor &directory, const QString &name);

// open(2) with O_CLOEXEC always added. `mode` is for a file created by the call.
Result<FileDescriptor> open(const At &where, int flags, unsigned mode = 0);
Result<struct stat> status(const FileDescriptor &fd);
// What the name itself is: a symbolic link is not followed.
Result<struct stat> linkStatus(const At &where);
// What the name leads to: links are followed.
Result<struct stat> targetStatus(const At &where);
// Whether this process may write the file (effective ids, as the kernel will decide).
bool mayWrite(const At &where);
// Whether this process may make names in the directory (effective ids); the reason why not.
Result<void> mayCreateIn(const At &where);
// Whether the user who started this process may list and enter the directory (real ids).
bool mayList(const At &where);

// One read(2), retried when interrupted; 0 at the end of the file.
Result<qsizetype> read(const FileDescriptor &fd, char *data, qsizetype size);
// One pread(2) at `offset`, retried when interrupted; 0 at the end of the file.
Result<qsizetype> readAt(const FileDescriptor &fd, char *data, qsizetype size, qint64 offset);
Result<void> writeAll(const FileDescriptor &fd, QByteArrayView bytes);
// Starts writing the file's data out without waiting for it.
void startWriteback(const FileDescriptor &fd);
Result<void> setMode(const FileDescriptor &fd, unsigned mode);
// fchown(2).
Result<void> setOwner(const FileDescriptor &fd, unsigned owner, unsigned group);
// The modification time, in nanoseconds since the epoch; the access time is left as it is.
Result<void> setModified(const FileDescriptor &fd, long long modifiedNs);
// The extended attributes of the open file (ACLs are two of them), each name with its value.
using ExtendedAttributes = std::vector<std::pair<QByteArray, QByteArray>>;
Result<ExtendedAttributes> extendedAttributes(const FileDescriptor &fd);
Result<void> setExtendedAttribute(const FileDescriptor &fd, const QByteArray &name, const QByteArray &value);
Result<void> removeExtendedAttribute(const FileDescriptor &fd, const QByteArray &name);

// rename(2): replaces what `to` holds.
Result<void> rename(const At &from, const At &to);
// Fails with EEXIST when `to` is taken, EINVAL or ENOSYS where the file system cannot tell.
Result<void> renameNoReplace(const At &from, const At &to);
// Swaps what two names hold, in one step (RENAME_EXCHANGE); EINVAL where the file system cannot.
Result<void> exchange(const At &a, const At &b);
Result<void> link(const At &from, const At &to);
// A file with no name in the directory `directory` (O_TMPFILE): it goes with its descriptor unless
// linkOpenFile gives it a name. Fails (EOPNOTSUPP, EISDIR or EINVAL) where the file system has none.
Result<FileDescriptor> openUnnamed(const At &directory, unsigned mode);
// Gives the open file `fd` the name `to`; fails with EEXIST when the name is taken (nothing is
// replaced).
Result<void> linkOpenFile(const FileDescriptor &fd, const At &to);
// Makes room for `count` open descriptors: raises the soft limit towards the hard one where it is
// lower, and grows the process's table of descriptors to hold them (growing it later, once
// threads share it, waits each time for every other thread to pass a quiescent point). Gives the
// number of descriptors the process may then hold.
int reserveDescriptors(int count);
// What a Run asks for: its batches hold up to several thousand files open (see StepContext).
inline constexpr int kRunDescriptors = 5 * 2048 + 256;
// The process's file mode creation mask, read without changing it; nullopt where it cannot be read.
std::optional<unsigned> fileCreationMask();
Result<void> unlink(const At &where);
Result<void> makeDirectory(const At &where, unsigned mode);
// rmdir(2): only an empty directory goes.
Result<void> removeDirectory(const At &where);

// One entry of a directory: its name as decodeFileName gives it and its type as readdir(3) gives
// it (DT_REG, DT_DIR, DT_LNK, ...). Where the file system does not say (DT_UNKNOWN), the name is
// asked with fstatat without following a link; DT_UNKNOWN stays only when that fails too.
struct DirectoryEntry {
    QString name;
    unsigned char type;
};
// Every entry of the directory `where` names (a link there is followed: it is the directory asked
// for), "." and ".." left out, in the order readdir gives.
Result<std::vector<DirectoryEntry>> listDirectory(const At &where);
// The same entries handed to `entry` one at a time, each name as its bytes (valid during the call).
Result<void> readDirectory(const At &where, const std::function<void(QByteArrayView name, unsigned char type)> &entry);
// The same, only the entries whose names `wanted` takes: the type of another is never asked.
Result<void> readDirectory(const At &where, const std::function<bool(QByteArrayView name)> &wanted,
                           const std::function<void(QByteArrayView name, unsigned char type)> &entry);

// The longest file name, in bytes, the file system that holds `where` takes (pathconf(3)
// _PC_NAME_MAX); 255 where it does not say.
long nameLimit(const At &where);

// syncfs(2): every written file of the file system that holds `fd`.
Result<void> flushFileSystem(const FileDescriptor &fd);
// fsync(2); on a directory, its renames and removals.
Result<void> flush(const FileDescriptor &fd);

// flock(2) LOCK_EX, retried when interrupted. Without `wait` it fails at once (EWOULDBLOCK) while
// another open file holds the lock; it is released when the descriptor is closed.
Result<void> lockExclusive(const FileDescriptor &fd, bool wait);

} // namespace pm::platform
