// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the files of one model directly in the chosen directory.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace pm {

// Position 0 presets, 1 bundles, 2 setlists; absolute paths.
using FoundFiles = std::array<QStringList, 3>;

// Regular, readable, non-hidden files directly in `directory` whose names match the patterns at
// position i (without regard to case), listed by name ignoring case, into position i.
FoundFiles findFiles(const QString &directory, const QList<QStringList> &filterLists);

// The listing order of findFiles: by file name ignoring case (ties broken by exact case, so the
// order never depends on the file system).
bool fileNameLess(const QString &a, const QString &b);
// Whether a file name matches one of the wildcard patterns, without regard to case.
bool matchesPatterns(const QString &fileName, const QStringList &patterns);

} // namespace pm
