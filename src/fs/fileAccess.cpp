// SPDX-License-Identifier: GPL-3.0-or-later
#include "fs/fileAccess.h"

#include "fs/fileNames.h"
#include "fs/platform.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <thread>

namespace pm::fs {

using platform::at;

namespace {

constexpr int kRandomLength = 12;
constexpr const char *kTemporaryPrefix = kTemporaryMark;

QString randomSuffix()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < kRandomLength; ++i)
        s += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return s;
}

// A hidden name beside `path` that no discovery pattern matches, of one length whatever the length
// of the name it stands in for (so a name near the file system's limit can still be staged).
QString hiddenNameBeside(const QString &path)
{
    return QFileInfo(path).absolutePath() + QLatin1Char('/') + QLatin1String(kTemporaryPrefix) + randomSuffix();
}

bool isAlphanumeric(QStringView s)
{
    for (QChar c : s) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

FileStamp stampFrom(const struct stat &st)
{
    FileStamp s;
    s.device = static_cast<unsigned long long>(st.st_dev);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.size = static_cast<long long>(st.st_size);
    s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

Result<platform::FileDescriptor> openDirectory(const QString &path)
{
    auto fd = platform::open(at(path), O_RDONLY | O_DIRECTORY);
    if (!fd)
        return fd.error().prefixed(QStringLiteral("cannot open ") + path + QStringLiteral(": "));
    return fd;
}

// Reads to the end of the file: as many bytes as fstat said, and more if it grew since (up to one
// byte past `largest`, which tells the caller the file is larger than it takes).
Result<QByteArray> readAll(const platform::FileDescriptor &fd, qsizetype sizeHint, std::optional<qsizetype> largest)
{
    QByteArray bytes(sizeHint, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        Result<qsizetype> n = 0;
        if (got < bytes.size()) {
            n = platform::read(fd, bytes.data() + got, bytes.size() - got);
        } else {
            char probe[65536];
            n = platform::read(fd, probe, sizeof probe);
            if (n && *n > 0)
                bytes.append(probe, *n);
        }
        if (!n)
            return n.error();
        if (*n == 0)
            break;
        got += *n;
        if (largest && got > *largest)
            break;
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace

std::optional<FileStamp> stampOf(const QString &path)
{
    const auto st = platform::linkStatus(at(path));
    if (!st)
        return std::nullopt;
    return stampFrom(*st);
}

unsigned long long linkCount(const QString &path)
{
    const auto st = platform::linkStatus(at(path));
    return st ? static_cast<unsigned long long>(st->st_nlink) : 0;
}

bool isSymbolicLink(const QString &path)
{
    const auto st = platform::linkStatus(at(path));
    return st && S_ISLNK(st->st_mode);
}

PathKind pathKind(const QString &path)
{
    const auto st = platform::linkStatus(at(path));
    if (!st)
        return st.error().code == ENOENT || st.error().code == ENOTDIR ? PathKind::Missing : PathKind::Other;
    if (S_ISREG(st->st_mode))
        return PathKind::Regular;
    if (S_ISDIR(st->st_mode))
        return PathKind::Directory;
    return PathKind::Other;
}

Result<FileContents> readRegularFile(const QString &path, std::optional<qsizetype> largest)
{
    const platform::At where = at(path);
    const auto fd = platform::open(where, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!fd) {
        if (fd.error().code == ELOOP)
            return Error{QStringLiteral("is a symbolic link, not a regular file"), ELOOP};
        if (fd.error().code == EACCES || fd.error().code == EPERM)
            return fd.error().prefixed(QStringLiteral("cannot be read: "));
        return fd.error().prefixed(QStringLiteral("cannot be opened: "));
    }
    const auto st = platform::status(*fd);
    if (!st || !S_ISREG(st->st_mode))
        return Error{QStringLiteral("is not a regular file")};
    FileContents c;
    c.mode = static_cast<unsigned>(st->st_mode & 07777);
    c.links = static_cast<unsigned long long>(st->st_nlink);
    // A writable directory would let an atomic replace rewrite a read-only file, so test the file
    // itself: the write bits (which even the superuser's access check ignores) and our access.
    c.readOnly = (st->st_mode & 0222) == 0 || !platform::mayWrite(where);
    auto attributes = std::make_shared<FileAttributes>();
    attributes->owner = static_cast<unsigned>(st->st_uid);
    attributes->group = static_cast<unsigned>(st->st_gid);
    attributes->modifiedNs = static_cast<long long>(st->st_mtim.tv_sec) * 1000000000LL + st->st_mtim.tv_nsec;
    if (Result<platform::ExtendedAttributes> extended = platform::extendedAttributes(*fd); extended)
        attributes->extended = std::move(*extended);
    else
        return extended.error().prefixed(QStringLiteral("its extended attributes cannot be read: "));
    c.attributes = std::move(attributes);
    c.size = static_cast<qsizetype>(st->st_size);
    if (largest && c.size > *largest) {
        c.complete = false; // told by its size alone
        c.stamp = stampFrom(*st);
        return c;
    }
    Result<QByteArray> bytes = readAll(*fd, c.size, largest);
    if (!bytes)
        return bytes.error().prefixed(QStringLiteral("cannot be read: "));
    if (largest && bytes->size() > *largest) {
        // It grew past the bound while it was read: as large a file, it is not kept either.
        c.complete = false;
        c.size = bytes->size();
        c.stamp = stampFrom(*st);
        return c;
    }
    c.bytes = std::move(*bytes);
    // Taken before reading: a file written while it was read no longer matches it when the Run
    // comes to replace it.
    c.stamp = stampFrom(*st);
    return c;
}

StagedFile::~StagedFile()
{
    discard();
}

StagedFile::StagedFile(StagedFile &&other) noexcept
    : m_path(std::exchange(other.m_path, QString()))
    , m_file(std::move(other.m_file))
    , m_directory(std::exchange(other.m_directory, QString()))
{
}

StagedFile &StagedFile::operator=(StagedFile &&other) noexcept
{
    if (this != &other) {
        discard();
        m_path = std::exchange(other.m_path, QString());
        m_file = std::move(other.m_file);
        m_directory = std::exchange(other.m_directory, QString());
    }
    return *this;
}

void StagedFile::discard()
{
    m_file = {}; // a file with no name goes with its descriptor
    if (!m_path.isEmpty())
        (void)platform::unlink(at(std::exchange(m_path, QString())));
}

namespace {

// Files with no name, until a file system says it has none.
std::atomic<bool> g_unnamedFiles{true};

// Gives the new file the owner, group and extended attributes of `a`, and drops those it got from
// its directory that `a` does not have (a default ACL). The security namespace is the system's to
// set: a label that cannot be copied is left as the system gave it.
Result<void> keepAttributes(const platform::FileDescriptor &fd, const FileAttributes &a)
{
    const Result<struct stat> st = platform::status(fd);
    if (!st)
        return st.error();
    if (st->st_uid != a.owner || st->st_gid != a.group) {
        if (Result<void> owned = platform::setOwner(fd, a.owner, a.group); !owned)
            return owned.error().prefixed(
                QStringLiteral("cannot keep its owner and group (%1:%2): ").arg(a.owner).arg(a.group));
    }
    const auto isSecurity = [](const QByteArray &name) { return name.startsWith("security."); };
    if (Result<platform::ExtendedAttributes> given = platform::extendedAttributes(fd); given) {
        for (const auto &entry : *given) {
            const QByteArray &name = entry.first;
            const bool kept =
                std::any_of(a.extended.begin(), a.extended.end(), [&name](const auto &e) { return e.first == name; });
            if (!kept && !isSecurity(name)) {
                if (Result<void> removed = platform::removeExtendedAttribute(fd, name); !removed)
                    return removed.error().prefixed(QStringLiteral("cannot remove the extended attribute ") +
                                                    QString::fromUtf8(name) + QStringLiteral(": "));
            }
        }
    }
    for (const auto &[name, value] : a.extended) {
        if (Result<void> set = platform::setExtendedAttribute(fd, name, value); !set && !isSecurity(name))
            return set.error().prefixed(QStringLiteral("cannot keep its extended attribute ") +
                                        QString::fromUtf8(name) + QStringLiteral(": "));
    }
    return {};
}

// Writes `bytes`, and gives the file `mode` (the bits a new file got already are left as they
// are) and `attributes`. A failure to keep the attributes comes back as it is, any other with
// `writeFailed` before it.
Result<void> fill(const platform::FileDescriptor &fd, QByteArrayView bytes, std::optional<unsigned> mode,
                  unsigned createdWith, const FileAttributes *attributes, bool keepModified, const QString &writeFailed)
{
    Result<void> written = platform::writeAll(fd, bytes);
    // Start writing the data out now, without waiting: the batch's one flush then finds most of it
    // on disk already.
    if (written)
        platform::startWriteback(fd);
    const std::optional<unsigned> mask = platform::fileCreationMask();
    if (!written)
        return written.error().prefixed(writeFailed);
    // Owner first: a change of owner clears the set-user-ID and set-group-ID bits.
    if (attributes) {
        if (Result<void> kept = keepAttributes(fd, *attributes); !kept)
            return kept;
    }
    if (written && mode && (attributes || !mask || (createdWith & ~*mask) != *mode))
        written = platform::setMode(fd, *mode);
    if (written && attributes && keepModified)
        written = platform::setModified(fd, attributes->modifiedNs);
    return written ? written : written.error().prefixed(writeFailed);
}

} // namespace

Result<StagedFile> StagedFile::write(const QString &finalPath, QByteArrayView bytes, std::optional<unsigned> mode,
                                     const FileAttributes *attributes, bool keepModified)
{
    const QString dir = QFileInfo(finalPath).absolutePath();
    // 0666 lets the process's umask decide the bits of a new file, as for any file it creates.
    const unsigned createWith = mode ? (*mode & 0777u) : 0666u;
    if (g_unnamedFiles.load(std::memory_order_relaxed)) {
        Result<platform::FileDescriptor> fd = platform::openUnnamed(at(dir), createWith);
        if (fd) {
            StagedFile staged;
            staged.m_directory = dir;
            if (Result<void> written = fill(*fd, bytes, mode, createWith, attributes, keepModified,
                                            QStringLiteral("cannot write a file in ") + dir + QStringLiteral(": "));
                !written)
                return written.error();
            staged.m_file = std::move(*fd);
            return staged;
        }
        const int code = fd.error().code;
        if (code != EOPNOTSUPP && code != EISDIR && code != EINVAL)
            return fd.error().prefixed(QStringLiteral("cannot create a file in ") + dir + QStringLiteral(": "));
        g_unnamedFiles = false;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        StagedFile staged;
        staged.m_path = hiddenNameBeside(finalPath);
        auto fd = platform::open(at(staged.m_path), O_WRONLY | O_CREAT | O_EXCL, createWith);
        if (!fd) {
            staged.m_path.clear(); // not ours to remove
            if (fd.error().code == EEXIST)
                continue;
            return fd.error().prefixed(QStringLiteral("cannot create a file in ") + dir + QStringLiteral(": "));
        }
        const QString writeFailed = QStringLiteral("cannot write ") + staged.m_path + QStringLiteral(": ");
        Result<void> written = fill(*fd, bytes, mode, createWith, attributes, keepModified, writeFailed);
        if (Result<void> closed = fd->close(); written && !closed)
            written = closed.error().prefixed(writeFailed);
        if (!written)
            return written.error();
        return staged;
    }
    return Error{QStringLiteral("cannot find a free temporary name in ") + dir};
}

Result<void> StagedFile::flush()
{
    if (m_file.isOpen())
        return platform::flush(m_file);
    const auto fd = platform::open(at(m_path), O_RDONLY | O_NOFOLLOW);
    if (!fd)
        return fd.error();
    return platform::flush(*fd);
}

Result<void> StagedFile::name(const QString &beside)
{
    if (!m_file.isOpen())
        return {};
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString hidden = hiddenNameBeside(beside);
        const Result<void> linked = platform::linkOpenFile(m_file, at(hidden));
        if (linked) {
            m_file = {};
            m_path = hidden;
            return {};
        }
        if (linked.error().code != EEXIST)
            return linked.error().prefixed(QStringLiteral("cannot be written: "));
    }
    return Error{QStringLiteral("cannot find a free temporary name in ") + m_directory};
}

Result<void> StagedFile::replace(const QString &to, platform::FileDescriptor *replaced)
{
    // A file with no name gets a hidden one first: only a rename replaces a file in one step.
    if (Result<void> named = name(to); !named)
        return named;
    const platform::At target = at(to);
    if (replaced) {
        // Nothing there (or not openable): a plain rename does.
        if (Result<platform::FileDescriptor> old = platform::open(target, O_PATH | O_NOFOLLOW, 0); old)
            *replaced = std::move(*old);
    }
    const Result<void> renamed = platform::rename(at(m_path), target);
    if (!renamed)
        return renamed.error().prefixed(QStringLiteral("cannot be replaced: "));
    m_path.clear();
    return {};
}

Result<void> StagedFile::replaceIfStill(const QString &to, const FileStamp &expected,
                                        platform::FileDescriptor *replaced)
{
    const Error changed{QStringLiteral("changed by another program while the Run replaced it: your version is kept; "
                                       "not changed"),
                        ESTALE};
    if (Result<void> named = name(to); !named)
        return named;
    const platform::At target = at(to);
    const platform::At staged = at(m_path);
    if (const Result<void> swapped = platform::exchange(staged, target); !swapped) {
        if (swapped.error().code != EINVAL && swapped.error().code != ENOSYS)
            return swapped.error().prefixed(QStringLiteral("cannot be replaced: "));
        // No exchange here: the check and the rename are two steps.
        if (stampOf(to) != expected)
            return changed;
        return replace(to, replaced);
    }
    // The staged file is in place; what it displaced now has the staged file's hidden name.
    if (stampOf(m_path) != expected) {
        if (const Result<void> back = platform::exchange(staged, target); !back)
            return back.error().prefixed(QStringLiteral("was changed by another program while the Run replaced it, "
                                                        "and its version is kept as ") +
                                         m_path + QStringLiteral(": "));
        return changed; // the staged file, back under its hidden name, goes with this one
    }
    if (replaced) {
        if (Result<platform::FileDescriptor> old = platform::open(staged, O_PATH | O_NOFOLLOW, 0); old)
            *replaced = std::move(*old);
    }
    if (Result<void> removed = platform::unlink(staged); !removed)
        return removed.error().prefixed(QStringLiteral("was replaced, but its old file stays as ") + m_path +
                                        QStringLiteral(": "));
    m_path.clear();
    return {};
}

Result<void> StagedFile::placeIfFree(const QString &to)
{
    if (m_file.isOpen()) {
        const Result<void> linked = platform::linkOpenFile(m_file, at(to));
        if (!linked) {
            if (linked.error().code == EEXIST)
                return Error{QStringLiteral("name taken: ") + to, EEXIST};
            return linked.error().prefixed(QStringLiteral("cannot be written as ") + to + QStringLiteral(": "));
        }
        m_file = {};
        return {};
    }
    if (Result<void> placed = moveIfFree(m_path, to); !placed)
        return placed;
    m_path.clear();
    return {};
}

Result<QString> hiddenLink(const QString &file, const QString &directory)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = directory + QLatin1Char('/') + QLatin1String(kTemporaryPrefix) + randomSuffix();
        const Result<void> linked = platform::link(at(file), at(name));
        if (linked)
            return name;
        if (linked.error().code != EEXIST)
            return linked.error();
    }
    return Error{QStringLiteral("cannot find a free temporary name in ") + directory};
}

Result<void> linkIfFree(const QString &file, const QString &to)
{
    const Result<void> linked = platform::link(at(file), at(to));
    if (!linked && linked.error().code == EEXIST)
        return Error{QStringLiteral("name taken: ") + to, EEXIST};
    return linked;
}

Result<void> moveIfFree(const QString &from, const QString &to)
{
    const platform::At source = at(from);
    const platform::At target = at(to);
    Result<void> placed = platform::renameNoReplace(source, target);
    if (!placed && (placed.error().code == EINVAL || placed.error().code == ENOSYS)) {
        // File systems without RENAME_NOREPLACE: a hard link fails just the same on a taken name.
        placed = platform::link(source, target);
        if (placed)
            (void)platform::unlink(source);
    }
    if (!placed) {
        if (placed.error().code == EEXIST)
            return Error{QStringLiteral("name taken: ") + to, EEXIST};
        return placed.error().prefixed(QStringLiteral("cannot be renamed to ") + to + QStringLiteral(": "));
    }
    return {};
}

bool isTemporaryName(const QString &fileName)
{
    const QLatin1String prefix(kTemporaryPrefix);
    if (fileName.size() == prefix.size() + kRandomLength && fileName.startsWith(prefix))
        return isAlphanumeric(QStringView(fileName).mid(prefix.size()));
    // The names earlier versions gave: ".NAME.pm-" and 8 letters or digits.
    constexpr qsizetype kEarlierLength = 8;
    const qsizetype mark = fileName.size() - kEarlierLength - prefix.size();
    return fileName.startsWith(QLatin1Char('.')) && mark > 0 &&
           QStringView(fileName).mid(mark, prefix.size()) == prefix &&
           isAlphanumeric(QStringView(fileName).mid(mark + prefix.size()));
}

int removeTemporaryFiles(const QString &directory)
{
    // Only the names of staged files are held: a directory of a hundred thousand files has a few.
    QStringList staged;
    // Only a hidden name with the mark is decoded: a directory of a million others costs a reading.
    const auto marked = [](QByteArrayView name) {
        return name.startsWith('.') && name.contains(QByteArrayView(kTemporaryMark));
    };
    const Result<void> read =
        platform::readDirectory(at(directory), marked, [&staged](QByteArrayView name, unsigned char type) {
            if (type != DT_REG)
                return;
            if (QString decoded = decodeFileName(name); isTemporaryName(decoded))
                staged << std::move(decoded);
        });
    if (!read)
        return 0;
    int removed = 0;
    for (const QString &name : std::as_const(staged)) {
        if (platform::unlink(at(directory + QLatin1Char('/') + name)))
            ++removed;
    }
    return removed;
}

Result<void> removeFile(const QString &path)
{
    if (Result<void> removed = platform::unlink(at(path)); !removed)
        return removed.error().prefixed(QStringLiteral("cannot be removed: "));
    return {};
}

Result<void> removeFile(const QString &path, platform::FileDescriptor &removed)
{
    Result<platform::FileDescriptor> held = platform::open(at(path), O_PATH | O_NOFOLLOW, 0);
    Result<void> gone = removeFile(path);
    if (gone && held)
        removed = std::move(*held);
    return gone;
}

namespace {

class Releases {
public:
    static Releases &instance()
    {
        // Made on first use and never destroyed, as the threads that close.
        static Releases *releases = new Releases;
        return *releases;
    }

    void add(platform::FileDescriptor file)
    {
        std::unique_lock lock(m_lock);
        m_room.wait(lock, [&] { return m_queue.size() < m_mostWaiting; });
        m_queue.push_back(std::move(file));
        ++m_pending;
        if (m_threads < kThreads) {
            ++m_threads;
            std::thread([this] { serve(); }).detach();
        }
        m_work.notify_one();
    }

    void wait()
    {
        std::unique_lock lock(m_lock);
        m_done.wait(lock, [&] { return m_pending == 0; });
    }

private:
    // Each close mostly waits for the disk (a discard of the file's blocks, where the file system
    // discards); the disk takes many at once, so many small files go many at a time (32 threads
    // freed 20,000 presets in a third of the time 4 did, and as fast as 64).
    static constexpr int kThreads = 32;

    void serve()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_work.wait(lock, [&] { return !m_queue.empty(); });
            platform::FileDescriptor file = std::move(m_queue.front());
            m_queue.pop_front();
            m_room.notify_one();
            lock.unlock();
            file = {}; // the close: where the blocks are freed
            lock.lock();
            if (--m_pending == 0)
                m_done.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_work, m_room, m_done;
    std::deque<platform::FileDescriptor> m_queue;
    std::size_t m_pending = 0; // handed over and not yet closed
    int m_threads = 0;

public:
    // Within the descriptors a Run reserves.
    std::atomic<std::size_t> m_mostWaiting = 2048;
};

} // namespace

void releaseLater(platform::FileDescriptor file)
{
    if (file.isOpen())
        Releases::instance().add(std::move(file));
}

void limitReleasesWaiting(std::size_t most)
{
    Releases::instance().m_mostWaiting = std::max<std::size_t>(1, most);
}

void waitForReleases()
{
    Releases::instance().wait();
}

Result<void> ensureDirectory(const QString &path)
{
    const PathKind kind = pathKind(path);
    if (kind == PathKind::Directory)
        return {};
    if (kind != PathKind::Missing)
        return Error{path + QStringLiteral(" exists and is not a directory")};
    const Result<void> made = platform::makeDirectory(at(path), 0777);
    if (made || (made.error().code == EEXIST && pathKind(path) == PathKind::Directory))
        return {};
    return made.error().prefixed(QStringLiteral("cannot create ") + path + QStringLiteral(": "));
}

Result<void> flushFileSystem(const QString &path)
{
    const auto fd = openDirectory(path);
    if (!fd)
        return fd.error();
    if (Result<void> flushed = platform::flushFileSystem(*fd); !flushed)
        return flushed.error().prefixed(QStringLiteral("cannot flush the files to disk: "));
    return {};
}

Result<void> flushDirectory(const QString &path)
{
    const auto fd = openDirectory(path);
    if (!fd)
        return fd.error();
    if (Result<void> flushed = platform::flush(*fd); !flushed)
        return flushed.error().prefixed(QStringLiteral("cannot flush ") + path + QStringLiteral(": "));
    return {};
}

std::optional<unsigned long long> deviceOf(const QString &path)
{
    const auto st = platform::targetStatus(at(path));
    if (!st)
        return std::nullopt;
    return static_cast<unsigned long long>(st->st_dev);
}

} // namespace pm::fs
