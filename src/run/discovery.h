// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the files of one model directly in the chosen directory. The directory is read once into
// a DirectoryListing, which the filter lists of several models can then be matched against.

#include "fs/fileNames.h"
#include "fs/platform.h"
#include "fs/result.h"
#include "run/fileList.h"
#include "run/nameList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pm {

// Position 0 presets, 1 bundles, 2 setlists; file names in the directory listed.
using FoundFiles = std::array<FileList, 3>;

// What a directory held when it was read: its absolute, clean path and the names of its entries,
// ordered by fileNameLess, each with its type (as platform::DirectoryEntry gives it). Names are
// decoded losslessly (run/fileNames.h), so one that is not valid UTF-8 is listed under its own
// bytes. A directory that could not be read lists nothing and says why.
struct DirectoryListing {
    QString directory;
    NameList names;
    std::vector<unsigned char> types; // of each name
    std::optional<Error> error;
};
DirectoryListing listingOf(const QString &directory);
// Puts the listing's names in fileNameLess order; of a name listed twice the first stays.
void sortListing(DirectoryListing &listing);

// Regular, non-hidden files of the listing (no directories, no symbolic links, no FIFOs, sockets
// or devices, no name starting with a dot) whose names match the patterns at position i, into
// position i, in the listing's order, by name. A file the user may not read is listed
// all the same, so the Run reports it instead of passing over it.
FoundFiles findFiles(const DirectoryListing &listing, const QList<QStringList> &filterLists);
// The same on the directory as it is now.
FoundFiles findFiles(const QString &directory, const QList<QStringList> &filterLists);

// Puts entries of a listing, given one by one in listing order, into FoundFiles as findFiles
// does.
class FileFinder {
public:
    explicit FileFinder(const QList<QStringList> &filterLists);
    void add(QAnyStringView name, unsigned char type);
    FoundFiles take();

private:
    std::vector<std::vector<QByteArray>> m_suffixes; // of each filter list
    std::array<NameList, 3> m_pieces;                // the names of each not in m_found yet
    FoundFiles m_found;
};

// Of names that are equal, the one listed first or the one listed last.
enum class KeepOfEqual { First, Last };
// The indexes of `names` in fileNameLess order; of equal names, only the one `keep` says.
std::vector<std::uint32_t> fileNameOrder(const NameList &names, KeepOfEqual keep);
// Whether a file name matches one of the patterns. Every pattern is "*" and a suffix ("*.5xe");
// the suffix is compared with the last bytes of the name, ASCII letters without regard to case, so
// "Lead.5XE" and a name that is not valid UTF-8 before its ".5xe" both match. A pattern of another
// form matches nothing.
bool matchesPatterns(const QString &fileName, const QStringList &patterns);

} // namespace pm
