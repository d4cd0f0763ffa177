// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What `info` and `ls` read: the model files directly in a directory, and one file's head read
// under the bytes of its name, never changed.

#include "describe/fileDescription.h"
#include "fs/result.h"

#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace pm::describe {

// Every file directly in `directory` that the filter lists of the seven models match, as
// absolute paths ordered by name ignoring case. The directory is read once.
QStringList modelFilesIn(const QString &directory);

// What the path leads to (a link is followed: the user means what it points at).
Result<struct stat> targetStatusOf(const QString &path);

// The head of the file at `path`, opened under the bytes of its name (so a name that is not valid
// UTF-8 is read too). Anything but a regular file is refused without being opened.
FileRead readHead(const QString &path, qint64 maxBytes);

// The description of the file at `path` as it is on disk; with `bytes` set, the bytes it was
// described from are left there.
FileDescription describeOnDisk(const QString &path, QByteArray *bytes = nullptr);

} // namespace pm::describe
