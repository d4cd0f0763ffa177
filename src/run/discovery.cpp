// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/discovery.h"

#include "fs/fileNames.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <numeric>
#include <utility>

#include <dirent.h>

namespace pm {

namespace {

// Only A to Z change; bytes of 0x80 and above pass through, so accented letters keep their case.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The suffix of a "*SUFFIX" pattern, as bytes; nullopt for a pattern of another form.
std::optional<QByteArray> suffixOf(const QString &pattern)
{
    if (!pattern.startsWith(QLatin1Char('*')))
        return std::nullopt;
    const QStringView rest = QStringView(pattern).mid(1);
    for (QChar c : rest) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            return std::nullopt;
    }
    return encodeFileName(rest.toString());
}

// An ASCII suffix is compared in place, without encoding the name; another suffix needs the name's
// bytes. An empty suffix matches every name.
bool endsWithIgnoringAsciiCase(QAnyStringView fileName, const QByteArray &suffix)
{
    // An ASCII suffix can be compared on the decoded name: every other byte decodes to a code
    // unit above U+007F, so the last code units are ASCII exactly where the last bytes are.
    const bool ascii = std::all_of(suffix.begin(), suffix.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        if (fileName.size() < suffix.size())
            return false;
        // For "a.5xe" and ".5xe" the sizes are 5 and 4, so the comparison starts at 1. The size
        // check above keeps this from going negative.
        const qsizetype start = fileName.size() - suffix.size();
        return fileName.visit([&](auto name) {
            for (qsizetype i = 0; i < suffix.size(); ++i) {
                const char16_t c = QChar(name.at(start + i)).unicode();
                // The range check has to come before the cast: narrowed to a char, U+0135 would
                // become 0x35 and pass for the digit 5.
                if (c >= 0x80 || asciiLower(static_cast<char>(c)) != asciiLower(suffix.at(i)))
                    return false;
            }
            return true;
        });
    }
    // Here sizes and positions count bytes, not code units, as one non-ASCII character takes
    // several bytes in the suffix.
    const QByteArray bytes = encodeFileName(fileName.toString());
    if (bytes.size() < suffix.size())
        return false;
    const qsizetype start = bytes.size() - suffix.size();
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        if (asciiLower(bytes.at(start + i)) != asciiLower(suffix.at(i)))
            return false;
    }
    return true;
}

bool matchesSuffixes(QAnyStringView fileName, const std::vector<QByteArray> &suffixes)
{
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&fileName](const QByteArray &s) { return endsWithIgnoringAsciiCase(fileName, s); });
}

std::vector<QByteArray> suffixesOf(const QStringList &patterns)
{
    std::vector<QByteArray> suffixes;
    for (const QString &p : patterns) {
        const std::optional<QByteArray> suffix = suffixOf(p);
        Q_ASSERT_X(suffix, "matchesPatterns", "a pattern is \"*\" and a suffix");
        // Without assertions, a pattern of another form is dropped here and the rest of the list
        // still counts.
        if (suffix)
            suffixes.push_back(*suffix);
    }
    return suffixes;
}

} // namespace

bool matchesPatterns(const QString &fileName, const QStringList &patterns)
{
    // The suffixes are worked out again on each call; FileFinder keeps them for matching many
    // names.
    return matchesSuffixes(fileName, suffixesOf(patterns));
}

// Sorts indexes, not names, so that a caller can reorder data kept beside the names. For b, a, b
// the sorted order is 1, 0, 2: First keeps 1, 0 and Last keeps 1, 2.
std::vector<std::uint32_t> fileNameOrder(const NameList &names, KeepOfEqual keep)
{
    std::vector<std::uint32_t> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), 0u);
    // The sort must be stable: equal names stay in listing order, which is what First and Last
    // refer to.
    std::stable_sort(order.begin(), order.end(),
                     [&names](std::uint32_t a, std::uint32_t b) { return fileNameLess(names.at(a), names.at(b)); });
    std::vector<std::uint32_t> kept;
    kept.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const QAnyStringView name = names.at(order[i]);
        // Only neighbours are compared, which relies on the sort having put equal names side by
        // side.
        const bool equalsLast = i > 0 && name == names.at(order[i - 1]);
        const bool equalsNext = i + 1 < order.size() && name == names.at(order[i + 1]);
        if (!(keep == KeepOfEqual::First ? equalsLast : equalsNext))
            kept.push_back(order[i]);
    }
    return kept;
}

DirectoryListing listingOf(const QString &directory)
{
    DirectoryListing listing;
    const QString given = directory.isEmpty() ? QStringLiteral(".") : directory;
    listing.directory = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    const Result<void> read =
        platform::readDirectory(platform::at(listing.directory), [&listing](QByteArrayView name, unsigned char type) {
            listing.names << decodeFileName(name);
            listing.types.push_back(type);
        });
    if (!read) {
        // Whatever was collected before the failure is dropped, so a listing with an error has no
        // entries but keeps its directory.
        listing.names = NameList();
        listing.types.clear();
        listing.error = read.error();
        return listing;
    }
    sortListing(listing);
    return listing;
}

void sortListing(DirectoryListing &listing)
{
    NameList names;
    std::vector<unsigned char> types;
    // Both lists are rebuilt from the same indexes, so that types[i] still belongs to names[i].
    for (const std::uint32_t i : fileNameOrder(listing.names, KeepOfEqual::First)) {
        names << listing.names.at(i);
        types.push_back(listing.types[i]);
    }
    listing.names = std::move(names);
    listing.types = std::move(types);
}

FoundFiles findFiles(const DirectoryListing &listing, const QList<QStringList> &filterLists)
{
    if (listing.error)
        return {};
    FileFinder finder(filterLists);
    for (qsizetype e = 0; e < listing.names.size(); ++e)
        finder.add(listing.names.at(e), listing.types[std::size_t(e)]);
    return finder.take();
}

FileFinder::FileFinder(const QList<QStringList> &filterLists)
{
    // Filter lists past the third are ignored, which keeps every index into m_pieces and m_found
    // in range; positions without a list stay empty.
    const qsizetype lists = std::min<qsizetype>(filterLists.size(), qsizetype(m_found.size()));
    for (qsizetype i = 0; i < lists; ++i)
        m_suffixes.push_back(suffixesOf(filterLists.at(i)));
}

void FileFinder::add(QAnyStringView name, unsigned char type)
{
    if (type != DT_REG || (name.size() > 0 && name.front() == QLatin1Char('.')))
        return;
    // The loop goes on after a match, so a name that fits two filter lists lands in both.
    for (std::size_t i = 0; i < m_suffixes.size(); ++i) {
        if (!matchesSuffixes(name, m_suffixes[i]))
            continue;
        m_pieces[i] << name;
        // A full piece moves to m_found at once and an empty one takes its place.
        if (m_pieces[i].size() == FileList::kPieceNames)
            m_found[i].appendPiece(std::exchange(m_pieces[i], NameList()));
    }
}

FoundFiles FileFinder::take()
{
    // Hands over the pieces that never filled up; without this the last names of a list would be
    // lost.
    for (std::size_t i = 0; i < m_suffixes.size(); ++i) {
        if (!m_pieces[i].isEmpty())
            m_found[i].appendPiece(std::exchange(m_pieces[i], NameList()));
    }
    // Moves the result out, so this is the last call on a finder.
    return std::move(m_found);
}

FoundFiles findFiles(const QString &directory, const QList<QStringList> &filterLists)
{
    // The result carries no error: an unreadable directory gives three empty lists, and a caller
    // who needs the reason uses listingOf.
    return findFiles(listingOf(directory), filterLists);
}

} // namespace pm
