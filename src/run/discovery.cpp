// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/discovery.h"

#include "run/platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace pm {

bool fileNameLess(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

bool matchesPatterns(const QString &fileName, const QStringList &patterns)
{
    for (const QString &p : patterns) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

FoundFiles findFiles(const QString &directory, const QList<QStringList> &filterLists)
{
    FoundFiles found;
    const QFileInfo dirInfo(directory.isEmpty() ? QStringLiteral(".") : directory);
    if (!dirInfo.isDir())
        return found;
    const QString base = QDir::cleanPath(dirInfo.absoluteFilePath());
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');

    const qsizetype lists = std::min<qsizetype>(filterLists.size(), qsizetype(found.size()));
    for (qsizetype i = 0; i < lists; ++i) {
        QStringList names;
        // Files only: no directories, no symbolic links (a link is not a regular file), no hidden
        // or system entries (FIFOs, sockets, devices); without QDir::CaseSensitive the patterns
        // match without regard to case. A file the user may not read is listed all the same, so
        // the Run reports it instead of passing over it.
        QDirIterator it(platform::listingPath(base), filterLists.at(i), QDir::Files | QDir::NoSymLinks);
        while (it.hasNext()) {
            it.next();
            const QFileInfo fi = it.fileInfo();
            if (fi.isFile() && !fi.isSymLink())
                names << fi.fileName();
        }
        std::sort(names.begin(), names.end(), fileNameLess);
        QStringList &out = found[static_cast<std::size_t>(i)];
        out.reserve(names.size());
        for (const QString &n : names)
            out << prefix + n;
    }
    return found;
}

} // namespace pm
