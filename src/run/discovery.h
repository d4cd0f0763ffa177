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

} // namespace pm
