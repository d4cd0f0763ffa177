// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/discovery.h"

#include "run/fileNames.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include <dirent.h>

namespace pm {

namespace {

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

bool endsWithIgnoringAsciiCase(const QString &fileName, const QByteArray &suffix)
{
    // An ASCII suffix can be compared on the decoded name: every other byte decodes to a code
    // unit above U+007F, so the last code units are ASCII exactly where the last bytes are.
    const bool ascii = std::all_of(suffix.begin(), suffix.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        if (fileName.size() < suffix.size())
            return false;
        const qsizetype start = fileName.size() - suffix.size();
        for (qsizetype i = 0; i < suffix.size(); ++i) {
            const char16_t c = fileName.at(start + i).unicode();
            if (c >= 0x80 || asciiLower(static_cast<char>(c)) != asciiLower(suffix.at(i)))
                return false;
        }
        return true;
    }
    const QByteArray bytes = encodeFileName(fileName);
    if (bytes.size() < suffix.size())
        return false;
    const qsizetype start = bytes.size() - suffix.size();
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        if (asciiLower(bytes.at(start + i)) != asciiLower(suffix.at(i)))
            return false;
    }
    return true;
}

bool matchesSuffixes(const QString &fileName, const std::vector<QByteArray> &suffixes)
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
        if (suffix)
            suffixes.push_back(*suffix);
    }
    return suffixes;
}

} // namespace

bool fileNameLess(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

bool matchesPatterns(const QString &fileName, const QStringList &patterns)
{
    return matchesSuffixes(fileName, suffixesOf(patterns));
}

DirectoryListing listingOf(const QString &directory)
{
    DirectoryListing listing;
    const QString given = directory.isEmpty() ? QStringLiteral(".") : directory;
    listing.directory = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    Result<std::vector<platform::DirectoryEntry>> entries = platform::listDirectory(platform::at(listing.directory));
    if (!entries) {
        listing.error = entries.error();
        return listing;
    }
    listing.entries = std::move(*entries);
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const platform::DirectoryEntry &a, const platform::DirectoryEntry &b) {
                  return fileNameLess(a.name, b.name);
              });
    return listing;
}

FoundFiles findFiles(const DirectoryListing &listing, const QList<QStringList> &filterLists)
{
    FoundFiles found;
    if (listing.error)
        return found;
    const qsizetype lists = std::min<qsizetype>(filterLists.size(), qsizetype(found.size()));
    for (qsizetype i = 0; i < lists; ++i) {
        const std::vector<QByteArray> suffixes = suffixesOf(filterLists.at(i));
        QStringList &out = found[static_cast<std::size_t>(i)];
        for (const platform::DirectoryEntry &e : listing.entries) {
            if (e.type == DT_REG && !e.name.startsWith(QLatin1Char('.')) && matchesSuffixes(e.name, suffixes))
                out << e.name;
        }
    }
    return found;
}

FoundFiles findFiles(const QString &directory, const QList<QStringList> &filterLists)
{
    return findFiles(listingOf(directory), filterLists);
}

} // namespace pm
