// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Backup copies that keep their history, as GNU's numbered backups do (cp --backup=numbered):
// backup/NAME is always the newest copy of NAME; before a copy with other bytes takes its place,
// the copy there is renamed to backup/NAME.~N~, N one more than the highest number NAME has
// (1 when none). NAME.~1~ is so the oldest. Nothing here removes or replaces a numbered copy: every
// rename is one that never replaces.

#include "fs/fileAccess.h"

#include <QHash>
#include <QString>
#include <functional>

namespace pm {

// "Lead.h5e" and 3 give "Lead.h5e.~3~".
QString numberedBackupName(const QString &name, int number);

// The highest number each NAME has among the numbered copies of one backup directory, read once.
class BackupNumbers {
public:
    explicit BackupNumbers(const QString &backupDirectory);
    // 0 when NAME has no numbered copy.
    int highest(const QString &name) const { return m_highest.value(name, 0); }

private:
    QHash<QString, int> m_highest;
};

// Whether the copy at `backupPath` is a regular file of exactly `bytes`: then it is kept as it is
// and no copy is made.
bool holdsCopy(const QString &backupPath, const QByteArray &bytes);

// Puts a copy at `backupPath` with placeIfFree(backupPath) (which never replaces: it fails with
// EEXIST on a taken name), first renaming a copy already there to the next free number above
// `highest`. Fails (and leaves every copy as it is) when backupPath is a directory or a rename
// fails.
// `highest` is asked only when a copy is there already.
Result<void> placeBackup(const std::function<Result<void>(const QString &)> &placeIfFree, const QString &backupPath,
                         const std::function<int()> &highest);
// The same for a staged copy.
Result<void> placeBackupCopy(fs::StagedFile &staged, const QString &backupPath, int highest);

} // namespace pm
