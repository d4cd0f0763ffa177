// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the head of a file that is only described, never changed.

#include <QByteArray>
#include <QString>

namespace pm::describe {

struct FileRead {
    bool ok = false;
    QByteArray bytes;  // at most the bytes asked for
    qint64 size = 0;   // the whole file's size
    QString error;     // why the file could not be read
};

// Opens `path` read-only and reads at most `maxBytes` of it. Anything that is not a regular file
// (a directory, a FIFO, a device) is refused without being opened.
FileRead readFileHead(const QString &path, qint64 maxBytes);

} // namespace pm::describe
