// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/numberedBackup.h"

#include "fs/fileNames.h"
#include "fs/platform.h"

#include <cerrno>

namespace pm {

namespace {

// The number of a numbered copy's name ("Lead.h5e.~3~" gives 3 and "Lead.h5e"), or 0.
int numberOf(const QString &fileName, QString *name)
{
    if (!fileName.endsWith(QLatin1Char('~')))
        return 0;
    const qsizetype start = fileName.lastIndexOf(QLatin1String(".~"));
    if (start <= 0)
        return 0;
    const QStringView digits = QStringView(fileName).mid(start + 2, fileName.size() - start - 3);
    if (digits.isEmpty() || digits.front() == QLatin1Char('0'))
        return 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok)
        return 0;
    *name = fileName.left(start);
    return n;
}

} // namespace

QString numberedBackupName(const QString &name, int number)
{
    return name + QStringLiteral(".~%1~").arg(number);
}

BackupNumbers::BackupNumbers(const QString &backupDirectory)
{
    // A backup/ that cannot be read (or is not there yet) holds no numbered copy.
    // Read a name at a time: backup/ may hold a copy of every file of a large directory.
    const Result<void> read =
        platform::readDirectory(platform::at(backupDirectory), [this](QByteArrayView entry, unsigned char) {
            QString name;
            if (const int n = numberOf(decodeFileName(entry), &name); n > 0)
                m_highest[name] = std::max(m_highest.value(name, 0), n);
        });
    if (!read)
        m_highest.clear();
}

bool holdsCopy(const QString &backupPath, const QByteArray &bytes)
{
    const std::optional<fs::FileStamp> stamp = fs::stampOf(backupPath);
    if (!stamp || stamp->size != bytes.size())
        return false;
    const Result<fs::FileContents> held = fs::readRegularFile(backupPath, bytes.size());
    return held && held->complete && held->bytes == bytes;
}

Result<void> placeBackupCopy(fs::StagedFile &staged, const QString &backupPath, int highest)
{
    return placeBackup([&staged](const QString &to) { return staged.placeIfFree(to); }, backupPath,
                       [highest] { return highest; });
}

Result<void> placeBackup(const std::function<Result<void>(const QString &)> &placeIfFree, const QString &backupPath,
                         const std::function<int()> &highest)
{
    // A name taken meanwhile (a numbered copy made after the directory was read, a copy put at
    // backupPath) is tried again with the next number; a bounded number of times. The first try
    // is made without looking: most names have no copy yet.
    if (Result<void> placed = placeIfFree(backupPath); placed || placed.error().code != EEXIST)
        return placed;
    int next = highest() + 1;
    for (int attempt = 0; attempt < 64; ++attempt) {
        switch (fs::pathKind(backupPath)) {
        case fs::PathKind::Missing:
            if (Result<void> placed = placeIfFree(backupPath); placed || placed.error().code != EEXIST)
                return placed;
            continue;
        case fs::PathKind::Directory:
            return Error{QStringLiteral("is a directory"), EISDIR};
        case fs::PathKind::Regular:
        case fs::PathKind::Other:
            break;
        }
        const QString older = numberedBackupName(backupPath, next);
        const Result<void> kept = fs::moveIfFree(backupPath, older);
        if (kept)
            continue;
        if (kept.error().code == EEXIST)
            ++next;
        else if (kept.error().code != ENOENT)
            return kept.error();
    }
    return Error{QStringLiteral("cannot find a free number for the older copy")};
}

} // namespace pm
