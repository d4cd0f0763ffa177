// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// patchmorph-cli killed with SIGKILL at a chosen moment: after a delay, or once a number of names
// were put in place, taken out or made in the directory or its backup/ (seen through inotify, so
// that kills land in the short phases where a Run puts its files in place, which time alone
// seldom hits). What a kill leaves is then the test's to check.

#include "cliProcess.h"

#include <QString>
#include <QStringList>

namespace rel {

// When a trial kills the Run.
struct KillPoint {
    enum class Trigger {
        Time,         // `seconds` after the start
        Placed,       // the `count`-th visible name put in place in the directory (renamed or linked there)
        Removed,      // the `count`-th visible name taken out of the directory (removed or moved away)
        Changed,      // the `count`-th visible name put in place in or taken out of the directory
        BackupEntry,  // the `count`-th name of any kind made in backup/ (a temporary, a link, a copy)
        BackupPlaced, // the `count`-th visible name put in place in backup/ (renamed or linked there)
    };
    Trigger trigger = Trigger::Time;
    double seconds = 0;
    int count = 1;

    QString describe() const;
};

// Counts what happens to the names directly in a directory and in its backup/ (watched from the
// moment it appears; the names it already holds then are counted as made).
class DirectoryWatch {
public:
    explicit DirectoryWatch(const QString &dir);
    ~DirectoryWatch();
    DirectoryWatch(const DirectoryWatch &) = delete;
    DirectoryWatch &operator=(const DirectoryWatch &) = delete;
    bool valid() const { return m_fd >= 0 && m_dirWatch >= 0; }

    // Waits up to `ms` for events and counts them.
    void poll(int ms);
    // How many events of the trigger's kind were seen (0 for Time).
    int count(KillPoint::Trigger t) const;

private:
    void watchBackup();

    int m_fd = -1;
    int m_dirWatch = -1;
    int m_backupWatch = -1;
    QString m_backupPath;
    int m_placed = 0;
    int m_removed = 0;
    int m_backupEntries = 0;
    int m_backupPlaced = 0;
};

struct KillOutcome {
    bool started = false;
    bool killed = false; // false when the child ended before its moment came
    fx::ChildResult result;
    double at = 0; // seconds from the start to the kill
    QString when;  // the point and the moment, for the trial's line
};

// Runs the CLI with `args` on `dir` and kills it at `point`, or after `limitSeconds` at the latest.
// With `watch` (made on `dir` before), what the Run did up to then is counted there.
KillOutcome runAndKill(const QStringList &args, const QString &dir, const KillPoint &point, double limitSeconds = 120,
                       DirectoryWatch *watch = nullptr);
// Runs the CLI with `args` to its end, counting in `watch` what it did.
fx::ChildResult runWatched(const QStringList &args, DirectoryWatch &watch, double limitSeconds = 120);

} // namespace rel
