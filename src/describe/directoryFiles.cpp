// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/directoryFiles.h"

#include "fs/fileNames.h"
#include "fs/platform.h"
#include "model/deviceVariant.h"
#include "run/discovery.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>

namespace pm::describe {

// Supplies descriptions with data from the disk: the matching names in a directory, the status of
// a path, and the leading bytes of a file. describeOnDisk ties these together by handing readHead
// to describeFile as its reader, so a file is opened only once its name has been recognised.
// Failures come back as text in the result.
QStringList modelFilesIn(const QString &directory)
{
    constexpr std::array<DeviceVariant, 7> kVariants{
        DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop, DeviceVariant::Pro,
        DeviceVariant::ProX,  DeviceVariant::Hd300,  DeviceVariant::Hd400};
    const DirectoryListing listing = listingOf(directory);
    QStringList names;
    for (DeviceVariant v : kVariants) {
        for (const FileList &kindFiles : findFiles(listing, filterList(v)))
            names << kindFiles.toStringList();
    }
    // A name matched by the filters of more than one variant would otherwise be listed once per
    // match.
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), fileNameLess);
    const QString &base = listing.directory;
    // The root directory already ends in a slash, and a second one would give "//name".
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    QStringList files;
    for (const QString &name : std::as_const(names))
        files << prefix + name;
    return files;
}

Result<struct stat> targetStatusOf(const QString &path)
{
    return platform::targetStatus(platform::at(path));
}

FileRead readHead(const QString &path, qint64 maxBytes)
{
    FileRead result;
    const platform::At where = platform::at(path);
    // Checked before opening, because opening a pipe or a device can have effects of its own.
    const Result<struct stat> st = platform::targetStatus(where);
    if (!st) {
        result.error = st.error().code == ENOENT || st.error().code == ENOTDIR
                           ? QStringLiteral("no such file or directory")
                           : QStringLiteral("cannot be read: ") + st.error().reason;
        return result;
    }
    if (!S_ISREG(st->st_mode)) {
        result.error = S_ISDIR(st->st_mode) ? QStringLiteral("is a directory") : QStringLiteral("not a regular file");
        return result;
    }
    // The path may lead to something else by now; O_NONBLOCK keeps the open from waiting on a pipe
    // without a writer, and the status of the descriptor is checked again below.
    const Result<platform::FileDescriptor> fd = platform::open(where, O_RDONLY | O_NONBLOCK);
    if (!fd) {
        result.error = QStringLiteral("cannot be read: ") + fd.error().reason;
        return result;
    }
    const Result<struct stat> opened = platform::status(*fd);
    if (!opened || !S_ISREG(opened->st_mode)) {
        result.error = QStringLiteral("not a regular file");
        return result;
    }
    // The size of the whole file, however little of it is read, so that the caller can compare it
    // with the size expected.
    result.size = static_cast<qint64>(opened->st_size);
    // For a file of 5000 bytes and a maxBytes of 4136, 4136 bytes are wanted; a negative maxBytes
    // or an empty file wants none and still succeeds.
    const qint64 wanted = std::min(result.size, std::max<qint64>(0, maxBytes));
    result.bytes.resize(static_cast<qsizetype>(wanted));
    qsizetype got = 0;
    // A single read may return fewer bytes than asked for, so it goes on until the buffer is full
    // or the file ends.
    while (got < result.bytes.size()) {
        const Result<qsizetype> n = platform::read(*fd, result.bytes.data() + got, result.bytes.size() - got);
        if (!n) {
            result.error = QStringLiteral("read failed: ") + n.error().reason;
            return result;
        }
        if (*n == 0)
            break;
        got += *n;
    }
    if (got < wanted) {
        result.error = QStringLiteral("read failed: the file got shorter while it was read");
        return result;
    }
    result.ok = true;
    return result;
}

FileDescription describeOnDisk(const QString &path, QByteArray *bytes)
{
    // Asked before the name is judged, so a missing file with an unknown extension is reported as
    // missing and not as a file of no known model.
    if (const Result<struct stat> st = targetStatusOf(path);
        !st && (st.error().code == ENOENT || st.error().code == ENOTDIR)) {
        FileDescription d;
        d.path = absolutePathOf(path);
        d.problem = QStringLiteral("no such file or directory");
        return d;
    }
    // When describeFile rejects the name it does not call this reader, and `bytes` keeps what the
    // caller had in it.
    return describeFile(path, [&path, bytes](qint64 maxBytes) {
        FileRead read = readHead(path, maxBytes);
        if (bytes)
            *bytes = read.bytes;
        return read;
    });
}

} // namespace pm::describe
