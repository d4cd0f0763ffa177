// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/commit.h"

#include "run/numberedBackup.h"
#include "run/parallelFor.h"

#include <algorithm>

namespace pm {

namespace {

// Where one change of the batch stands.
struct Progress {
    bool failed = false; // reported already; nothing more is done for it
    bool placed = false; // its target is in place (or it had none)
    QString error;
    bool removed = true; // its old name went (or it had none to remove)
    QString removeError;
};

class Commit {
public:
    Commit(std::vector<StagedChange> &batch, const DirectoryView &directory, RunReport &report)
        : m_batch(batch)
        , m_directory(directory)
        , m_report(report)
        , m_progress(batch.size())
    {
    }

    bool flushStagedFiles();
    void placeBackups();
    bool placeFiles();

private:
    void fail(std::size_t i, const QString &reason)
    {
        m_progress[i].failed = true;
        m_report.failures << Failure{m_batch[i].change.subject, reason, m_batch[i].change.owner};
    }
    Result<void> placeFile(StagedChange &s);

    std::vector<StagedChange> &m_batch;
    const DirectoryView &m_directory;
    RunReport &m_report;
    std::vector<Progress> m_progress;
};

bool Commit::flushStagedFiles()
{
    const auto anyPending = [this](auto pending) { return std::any_of(m_batch.begin(), m_batch.end(), pending); };
    const bool anyBackup = anyPending([](const StagedChange &s) { return s.backup.isPending(); });
    if (!anyBackup && !anyPending([](const StagedChange &s) { return s.target.isPending(); }))
        return true;
    Result<void> flushed = fs::flushFileSystem(m_directory.directory());
    const QString backupDirectory = m_directory.backupDirectory();
    if (flushed && anyBackup && fs::deviceOf(backupDirectory) != fs::deviceOf(m_directory.directory()))
        flushed = fs::flushFileSystem(backupDirectory);
    if (flushed)
        return true;
    for (std::size_t i = 0; i < m_batch.size(); ++i)
        fail(i, flushed.error().reason);
    return false;
}

void Commit::placeBackups()
{
    // backup/ a link now, and not held open by the Run (which then puts its copies in the directory
    // it holds, whatever the name comes to be): no copy is put there, and no file they protect is
    // changed.
    if (const QString refused = m_directory.backupDirectoryRefusal(); !refused.isEmpty()) {
        for (std::size_t i = 0; i < m_batch.size(); ++i) {
            if (m_batch[i].backup.isPending() || m_batch[i].backupKept)
                fail(i, refused);
        }
        return;
    }
    // An older copy in backup/ is kept under its number; the numbers in use are read once, and only
    // when some copy is there already.
    std::optional<BackupNumbers> numbers;
    for (const StagedChange &s : m_batch) {
        if (s.backup.isPending() &&
            fs::pathKind(m_directory.backupPathOf(s.change.backupName)) != fs::PathKind::Missing) {
            numbers.emplace(m_directory.backupDirectory());
            break;
        }
    }
    // The renames run on a few threads (they mostly wait on the file system); the report is then
    // written in the order of the batch. Each name is in the batch once, so no two threads rename
    // copies of one name.
    std::vector<std::optional<Result<void>>> renamed(m_batch.size());
    parallelFor(m_batch.size(), [&](std::size_t i) {
        StagedChange &s = m_batch[i];
        if (s.backup.isPending()) {
            const QString &name = s.change.backupName;
            renamed[i] =
                placeBackupCopy(s.backup, m_directory.backupPathOf(name), numbers ? numbers->highest(name) : 0);
        }
    });
    bool anyPlaced = false;
    for (std::size_t i = 0; i < m_batch.size(); ++i) {
        const QString backupPath = m_directory.backupPathOf(m_batch[i].change.backupName);
        if (m_batch[i].backupKept) {
            m_report.backedUp << backupPath; // the copy there holds these bytes already
            continue;
        }
        if (!renamed[i])
            continue;
        if (!*renamed[i]) {
            fail(i, QStringLiteral("backup failed: ") + backupPath + QLatin1Char(' ') + renamed[i]->error().reason);
            continue;
        }
        anyPlaced = true;
        m_report.backedUp << backupPath;
    }
    if (!anyPlaced)
        return;
    if (const Result<void> flushed = fs::flushDirectory(m_directory.backupDirectory()); !flushed) {
        for (std::size_t i = 0; i < m_batch.size(); ++i) {
            if (!m_progress[i].failed && !m_batch[i].change.backupName.isEmpty() && !m_batch[i].backupKept)
                fail(i, QStringLiteral("backup failed: ") + flushed.error().reason);
        }
    }
}

Result<void> Commit::placeFile(StagedChange &s)
{
    const FileChange &c = s.change;
    if (c.subjectAsRead && (!c.target.isEmpty() || !c.removeAfter.isEmpty())) {
        const std::optional<fs::FileStamp> now = fs::stampOf(c.subject);
        if (now != c.subjectAsRead) {
            return Error{now ? QStringLiteral("changed since it was read, left unchanged")
                             : QStringLiteral("removed since it was read, nothing written")};
        }
    }
    if (!s.target.isPending())
        return {};
    return c.targetMustBeFree || c.targetWasFree ? s.target.placeIfFree(c.target) : s.target.replace(c.target);
}

// Puts the files in place: the new name first, then the old one goes. Says whether the directory
// changed.
bool Commit::placeFiles()
{
    parallelFor(m_batch.size(), [&](std::size_t i) {
        Progress &p = m_progress[i];
        if (p.failed)
            return;
        const Result<void> placed = placeFile(m_batch[i]);
        p.placed = placed.ok();
        if (!placed) {
            p.error = placed.error().reason;
            return;
        }
        if (const QString &old = m_batch[i].change.removeAfter; !old.isEmpty()) {
            const Result<void> removed = fs::removeFile(old);
            p.removed = removed.ok();
            if (!removed)
                p.removeError = removed.error().reason;
        }
    });
    bool changed = false;
    for (std::size_t i = 0; i < m_batch.size(); ++i) {
        const Progress &p = m_progress[i];
        const FileChange &c = m_batch[i].change;
        if (p.failed)
            continue;
        if (!p.placed) {
            fail(i, p.error);
            continue;
        }
        if (!c.target.isEmpty()) {
            changed = true;
            m_report.written << c.target;
        }
        if (!c.removeAfter.isEmpty()) {
            if (!p.removed) {
                fail(i, QStringLiteral("converted into ") + c.renamedTo + QStringLiteral(", but the old file ") +
                            p.removeError);
                continue;
            }
            changed = true;
            if (c.target.isEmpty() && c.renamedTo.isEmpty())
                m_report.removed << c.removeAfter;
        }
        if (!c.renamedTo.isEmpty())
            m_report.renamed << Rename{c.subject, c.renamedTo};
    }
    return changed;
}

} // namespace

void commitBatch(std::vector<StagedChange> batch, const DirectoryView &directory, RunReport &report)
{
    if (batch.empty())
        return;
    bool directoryChanged = false;
    {
        Commit commit(batch, directory, report);
        if (commit.flushStagedFiles()) {
            commit.placeBackups();
            directoryChanged = commit.placeFiles();
        }
    }
    batch.clear(); // what was not put in place is removed before the directory is flushed
    if (directoryChanged) {
        if (const Result<void> flushed = fs::flushDirectory(directory.directory()); !flushed)
            report.failures << Failure{directory.directory(), flushed.error().reason};
    }
}

} // namespace pm
