#include "run/fileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pm::fs {

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool writeAll(int fd, const char *data, qsizetype size, int *err)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

QString randomSuffix()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < 8; ++i)
        s += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return s;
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

int openDirectory(const QString &path)
{
    return ::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat st {};
    if (::lstat(nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return stampFrom(st);
}

PathKind pathKind(const QString &path)
{
    struct stat st {};
    if (::lstat(nativePath(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
    if (S_ISREG(st.st_mode))
        return PathKind::Regular;
    if (S_ISDIR(st.st_mode))
        return PathKind::Directory;
    return PathKind::Other;
}

FileContents readRegularFile(const QString &path)
{
    FileContents c;
    const QByteArray native = nativePath(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        c.error = errno == ELOOP ? QStringLiteral("is a symbolic link, not a regular file")
                                 : QStringLiteral("cannot be opened: ") + errnoText(errno);
        return c;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        c.error = QStringLiteral("is not a regular file");
        return c;
    }
    c.mode = static_cast<unsigned>(st.st_mode & 07777);
    // A writable directory would let an atomic replace rewrite a read-only file, so test the file
    // itself: the write bits (which even the superuser's access check ignores) and our access.
    c.readOnly = (st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0;

    QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        ssize_t n = 0;
        if (got < bytes.size()) {
            n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        } else {
            // Full as fstat said; a file that grew since then is read to its end all the same.
            char probe[65536];
            n = ::read(fd, probe, sizeof probe);
            if (n > 0)
                bytes.append(probe, n);
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            c.error = QStringLiteral("cannot be read: ") + errnoText(err);
            return c;
        }
        if (n == 0)
            break;
        got += n;
    }
    // Taken before reading: a file written while it was read no longer matches it when the Run
    // comes to replace it.
    c.stamp = stampFrom(st);
    ::close(fd);
    bytes.truncate(got);
    c.bytes = std::move(bytes);
    c.ok = true;
    return c;
}

std::optional<QString> writeTemporary(const QString &finalPath, QByteArrayView bytes, std::optional<unsigned> mode,
                                      QString *error)
{
    const QFileInfo fi(finalPath);
    const QString dir = fi.absolutePath();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString temp = dir + QLatin1String("/.") + fi.fileName() + QLatin1String(".pm-") + randomSuffix();
        const QByteArray native = nativePath(temp);
        // 0666 lets the process's umask decide the bits of a new file, as for any file it creates.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            setError(error, QStringLiteral("cannot create a file in ") + dir + QStringLiteral(": ") + errnoText(errno));
            return std::nullopt;
        }
        int err = 0;
        bool ok = writeAll(fd, bytes.data(), bytes.size(), &err);
        // Start writing the data out now, without waiting: the batch's one flush then finds
        // most of it on disk already.
        if (ok)
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (ok && mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0) {
            err = errno;
            ok = false;
        }
        if (::close(fd) != 0 && ok) {
            err = errno;
            ok = false;
        }
        if (!ok) {
            ::unlink(native.constData());
            setError(error, QStringLiteral("cannot write ") + temp + QStringLiteral(": ") + errnoText(err));
            return std::nullopt;
        }
        return temp;
    }
    setError(error, QStringLiteral("cannot find a free temporary name in ") + dir);
    return std::nullopt;
}

bool renameReplacing(const QString &from, const QString &to, QString *error)
{
    const QByteArray dst = nativePath(to);
    // A second name for the file being replaced keeps the rename from freeing its blocks while
    // it holds the directory; removing that name afterwards frees them outside it, which lets
    // the renames of a batch run side by side. The name is one no discovery pattern matches.
    QByteArray held;
    for (int attempt = 0; attempt < 4 && held.isEmpty(); ++attempt) {
        const QFileInfo fi(to);
        const QByteArray name = nativePath(fi.absolutePath() + QLatin1String("/.") + fi.fileName() +
                                           QLatin1String(".pm-") + randomSuffix());
        if (::link(dst.constData(), name.constData()) == 0)
            held = name;
        else if (errno != EEXIST)
            break; // nothing to replace, or no hard links here: a plain rename does
    }
    const bool renamed = ::rename(nativePath(from).constData(), dst.constData()) == 0;
    const int err = errno;
    if (!held.isEmpty())
        ::unlink(held.constData());
    if (renamed)
        return true;
    setError(error, QStringLiteral("cannot be replaced: ") + errnoText(err));
    return false;
}

bool renameIfFree(const QString &from, const QString &to, QString *error)
{
    const QByteArray src = nativePath(from);
    const QByteArray dst = nativePath(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // File systems without RENAME_NOREPLACE: a hard link fails just the same on a taken name.
        if (::link(src.constData(), dst.constData()) == 0) {
            ::unlink(src.constData());
            return true;
        }
        err = errno;
    }
    setError(error, err == EEXIST ? QStringLiteral("name taken: ") + to
                                  : QStringLiteral("cannot be renamed to ") + to + QStringLiteral(": ") + errnoText(err));
    return false;
}

bool removeFile(const QString &path, QString *error)
{
    if (::unlink(nativePath(path).constData()) == 0)
        return true;
    setError(error, QStringLiteral("cannot be removed: ") + errnoText(errno));
    return false;
}

bool ensureDirectory(const QString &path, QString *error)
{
    const PathKind kind = pathKind(path);
    if (kind == PathKind::Directory || QFileInfo(path).isDir()) // a link to a directory serves too
        return true;
    if (kind != PathKind::Missing) {
        setError(error, path + QStringLiteral(" exists and is not a directory"));
        return false;
    }
    if (::mkdir(nativePath(path).constData(), 0777) == 0 || (errno == EEXIST && pathKind(path) == PathKind::Directory))
        return true;
    setError(error, QStringLiteral("cannot create ") + path + QStringLiteral(": ") + errnoText(errno));
    return false;
}

bool flushFileSystem(const QString &path, QString *error)
{
    const int fd = openDirectory(path);
    if (fd < 0) {
        setError(error, QStringLiteral("cannot open ") + path + QStringLiteral(": ") + errnoText(errno));
        return false;
    }
    const bool ok = ::syncfs(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        setError(error, QStringLiteral("cannot flush the files to disk: ") + errnoText(err));
    return ok;
}

bool flushDirectory(const QString &path, QString *error)
{
    const int fd = openDirectory(path);
    if (fd < 0) {
        setError(error, QStringLiteral("cannot open ") + path + QStringLiteral(": ") + errnoText(errno));
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        setError(error, QStringLiteral("cannot flush ") + path + QStringLiteral(": ") + errnoText(err));
    return ok;
}

std::optional<unsigned long long> deviceOf(const QString &path)
{
    struct stat st {};
    if (::stat(nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return static_cast<unsigned long long>(st.st_dev);
}

} // namespace pm::fs
