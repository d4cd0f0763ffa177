// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/fileRead.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace pm::describe {

FileRead readFileHead(const QString &path, qint64 maxBytes)
{
    FileRead result;
    const QFileInfo info(path);
    // QFileInfo follows symbolic links, so a link whose target is gone is reported here as
    // missing.
    if (!info.exists()) {
        result.error = QStringLiteral("no such file or directory");
        return result;
    }
    // Checked before open(), because opening a FIFO can block until something writes to it.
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
    result.bytes = file.read(std::max<qint64>(0, maxBytes));
    // A short file is no failure: with 100 bytes on disk and 4096 asked for, 100 are expected and
    // 99 are an error. On that error `size` and the partial `bytes` stay filled in, so callers
    // must look at `ok`.
    if (result.bytes.size() < std::min(result.size, std::max<qint64>(0, maxBytes))) {
        result.error = QStringLiteral("read failed: %1").arg(file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace pm::describe
