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

// Nothing the program reads is larger than a bundle; a few times that leaves room for a file that
// is longer than its kind and still shows where it differs.
inline constexpr qint64 kMostFileBytes = 4 * 2118120;

// The whole file at `path`, opened under the bytes of its name (a name that is not valid UTF-8 is
// read too), for a comparison. Anything but a regular file is refused without being opened, and a
// file larger than `kMostFileBytes` is refused.
FileRead readWholeFile(const QString &path);

} // namespace pm::describe
