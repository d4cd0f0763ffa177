// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/fileRead.h"

#include "fs/platform.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace pm::describe {

// The size and the bytes come from the same open file, while the type check works on the path
// beforehand. A failure leaves `ok` false and `error` set, and a failed read still returns the
// size and the bytes it got, so callers must test `ok` first.
FileRead readFileHead(const QString &path, qint64 maxBytes)
{
    FileRead result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = QStringLiteral("no such file or directory");
        return result;
    }
    if (!info.isFile()) {
        result.error = info.isDir() ? QStringLiteral("is a directory") : QStringLiteral("not a regular file");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot be read: %1").arg(file.errorString());
        return result;
    }
    result.size = file.size();
    // A negative limit counts as 0, because QFile::read takes a negative length as an error.
    result.bytes = file.read(std::max<qint64>(0, maxBytes));
    // For a file of 100 bytes and a limit of 40, fewer than 40 bytes is a failure. With a limit of
    // 400 the bar is 100, so a short file is no error.
    if (result.bytes.size() < std::min(result.size, std::max<qint64>(0, maxBytes))) {
        result.error = QStringLiteral("read failed: %1").arg(file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

FileRead readWholeFile(const QString &path)
{
    FileRead result;
    // Fills in the reason and returns a copy of `result` as it stands, so a late failure also
    // carries the size and the buffer.
    const auto fail = [&](const QString &why) {
        result.error = why;
        return result;
    };
    const platform::At where = platform::at(path);
    const Result<struct stat> st = platform::targetStatus(where);
    if (!st)
        return fail(st.error().code == ENOENT || st.error().code == ENOTDIR
                        ? QStringLiteral("no such file or directory")
                        : QStringLiteral("cannot be read: ") + st.error().reason);
    if (!S_ISREG(st->st_mode))
        return fail(S_ISDIR(st->st_mode) ? QStringLiteral("is a directory") : QStringLiteral("not a regular file"));
    // O_NONBLOCK keeps the open from hanging if the path became a FIFO after the check above.
    const Result<platform::FileDescriptor> fd = platform::open(where, O_RDONLY | O_NONBLOCK);
    if (!fd)
        return fail(QStringLiteral("cannot be read: ") + fd.error().reason);
    // The status is taken again from the descriptor, since the path may name another file by now.
    // The size below must belong to the file that is read.
    const Result<struct stat> opened = platform::status(*fd);
    if (!opened || !S_ISREG(opened->st_mode))
        return fail(QStringLiteral("not a regular file"));
    result.size = static_cast<qint64>(opened->st_size);
    if (result.size > kMostFileBytes)
        return fail(QStringLiteral("larger than any preset, setlist or bundle file (%1 bytes)").arg(result.size));
    result.bytes = QByteArray(qsizetype(result.size), Qt::Uninitialized);
    // Fresh memory takes a page fault for each page on first touch, which for two bundles costs as
    // much as comparing them: have the kernel hand the pages over at once (where it can).
    constexpr std::uintptr_t kPage = 4096;
    // Only whole pages inside the buffer count, as madvise needs an aligned start: data at 0x1010
    // with 0x3000 bytes gives 0x2000 to 0x4000.
    const auto begin = (reinterpret_cast<std::uintptr_t>(result.bytes.data()) + kPage - 1) & ~(kPage - 1);
    const auto end =
        (reinterpret_cast<std::uintptr_t>(result.bytes.data()) + std::uintptr_t(result.size)) & ~(kPage - 1);
    // The result is ignored on purpose: if the kernel refuses, the pages fault in during the read.
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
    qsizetype got = 0;
    // One read may return fewer bytes than asked for, so the loop goes on until the buffer is full
    // or the file ends.
    while (got < result.bytes.size()) {
        const Result<qsizetype> n = platform::read(*fd, result.bytes.data() + got, result.bytes.size() - got);
        if (!n)
            return fail(QStringLiteral("read failed: ") + n.error().reason);
        if (*n == 0)
            break;
        got += *n;
    }
    // The buffer was not initialised, so its unread end must not pass for file content.
    if (got < result.bytes.size())
        return fail(QStringLiteral("read failed: the file got shorter while it was read"));
    result.ok = true;
    return result;
}

} // namespace pm::describe
