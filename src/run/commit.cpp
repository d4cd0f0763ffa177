// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/commit.h"

#include "fs/parallelFor.h"
#include "run/numberedBackup.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace pm {

namespace {

// Renames, links and removals in one directory all take that directory's lock: more threads than
// this only spin on it.
constexpr std::size_t kCommitThreads = 4;

// Where one change of the batch stands.
struct Progress {
    bool failed = false; // reported already; nothing more is done for it
    bool linked = false; // its backup is a second name of the file (made by link)
    bool placed = false; // its target is in place (or it had none)
    QString error;
    bool removed = true; // its old name went (or it had none to remove)
    QString removeError;
    bool movedToBackup = false; // its old name went into backup/
    QString detachError; // its linked backup could not be made a copy of its own
};

class Commit {
public:
    Commit(std::vector<StagedChange> &batch, const DirectoryView &directory, std::vector<ChangeOutcome> &outcomes)
        : m_batch(batch)
        , m_directory(directory)
        , m_outcomes(outcomes)
        , m_progress(batch.size())
    {
        m_outcomes.resize(batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i) {
            m_outcomes[i].owner = batch[i].change.owner;
            m_outcomes[i].subject = batch[i].change.subject;
        }
    }

    bool flushStagedFiles();
    void lookUpFreeNames();
    void placeBackups();
    bool placeFiles();
    void detachBackups();

private:
    // The outcome of placing change i's copy; says whether one was put there.
    bool notePlacedBackup(std::size_t i, const std::optional<Result<void>> &placed);
    // Flushes backup/; on failure the copies of the changes `which` picks failed.
    template <typename Which>
    void flushBackups(Which which);
    void fail(std::size_t i, const QString &reason)
    {
        m_progress[i].failed = true;
        m_outcomes[i].failures << Failure{m_batch[i].change.subject, reason, m_batch[i].change.owner};
    }
    Result<void> placeFile(StagedChange &s, bool oldStaysLinked);
    Result<void> linkBackup(const StagedChange &s);
    Result<void> copyBackup(const StagedChange &s);
    Result<void> moveToBackup(const StagedChange &s);
    // The highest number of NAME's numbered copies, from one reading of backup/ made when first
    // asked (most batches never ask: their names have no copy yet).
    int highestNumber(const QString &name)
    {
        std::call_once(m_numbersRead, [this] { m_numbers.emplace(m_directory.backupDirectory()); });
        return m_numbers->highest(name);
    }

    std::vector<StagedChange> &m_batch;
    const DirectoryView &m_directory;
    std::vector<ChangeOutcome> &m_outcomes;
    std::vector<Progress> m_progress;
    std::once_flag m_numbersRead;
    std::optional<BackupNumbers> m_numbers;
};

// A file changed since it was read is left as it is: its backup would not hold the bytes the Run
// changed, nor the file the bytes it wrote.
Result<void> unchangedSinceRead(const FileChange &c)
{
    if (!c.subjectAsRead)
        return {};
    const std::optional<fs::FileStamp> now = fs::stampOf(c.subject);
    if (now == c.subjectAsRead)
        return {};
    return Error{now ? QStringLiteral("changed since it was read, left unchanged")
                     : QStringLiteral("removed since it was read, nothing written")};
}

// A copy that protects no file of the batch (a translation's source, a file the step left as it
// was): it need not be in backup/ before the files are put in place, and goes in beside them.
bool protectsNothing(const StagedChange &s)
{
    return s.change.target.isEmpty() && s.change.removeAfter.isEmpty();
}

bool linkImpossible(int code)
{
    // Another file system, hard links refused (protected_hardlinks, a file system without them),
    // the file's link count at its limit.
    return code == EXDEV || code == EPERM || code == EMLINK || code == EOPNOTSUPP || code == ENOSYS;
}

// The file's current inode becomes its backup: a second name, backup/NAME (with the numbered-
// backup rule), checked to be the file as the Run read it. Linked straight to its name: a hidden
// name and a rename would cost the directory's lock once more per file. When the check fails the
// name just made goes again; an older copy the rule had numbered meanwhile keeps its number.
Result<void> Commit::linkBackup(const StagedChange &s)
{
    const FileChange &c = s.change;
    const QString &name = c.backupName;
    const QString backupPath = m_directory.backupPathOf(name);
    const auto linkTo = [&](const QString &to) -> Result<void> {
        const Result<void> linked = fs::linkIfFree(c.subject, to);
        if (!linked && linked.error().code == ENOENT)
            return Error{QStringLiteral("removed since it was read, nothing written"), ENOENT};
        return linked;
    };
    if (Result<void> placed = placeBackup(linkTo, backupPath, [&] { return highestNumber(name); }); !placed)
        return placed;
    if (fs::stampOf(backupPath) != c.subjectAsRead) {
        (void)fs::removeFile(backupPath);
        return Error{QStringLiteral("changed since it was read, left unchanged")};
    }
    // A name the file was given since it was read: the backup would be a name of a file that can
    // still be written in place, so it is copied instead.
    if (fs::linkCount(backupPath) != 2) {
        (void)fs::removeFile(backupPath);
        return Error{QStringLiteral("the file has another name"), EMLINK};
    }
    return {};
}

// Where no link can be made: a copy of the file's bytes, read again and flushed on its own.
Result<void> Commit::copyBackup(const StagedChange &s)
{
    const FileChange &c = s.change;
    // No more bytes than the file had when the Run read it: a file grown since is not read whole.
    const Result<fs::FileContents> now =
        fs::readRegularFile(c.subject, c.subjectAsRead ? c.subjectAsRead->size : largestFileRead());
    if (!now)
        return now.error();
    if (!now->complete || now->stamp != c.subjectAsRead)
        return Error{QStringLiteral("changed since it was read, left unchanged")};
    const QString backupPath = m_directory.backupPathOf(c.backupName);
    Result<fs::StagedFile> copy = fs::StagedFile::write(backupPath, now->bytes, now->mode, now->attributes.get(), true);
    if (!copy)
        return copy.error();
    if (Result<void> flushed = copy->flush(); !flushed)
        return flushed;
    return placeBackupCopy(*copy, backupPath, highestNumber(c.backupName));
}

// A converted file's old name goes into backup/ in place of being removed. Where it cannot be
// moved there (backup/ a mount of the same file system, a name the file was given since it was
// read), the backup is a copy and the old name is removed.
Result<void> Commit::moveToBackup(const StagedChange &s)
{
    const FileChange &c = s.change;
    Result<void> moved = Error{QStringLiteral("the file has another name"), EMLINK};
    if (fs::linkCount(c.removeAfter) <= 1) {
        moved = placeBackup([&](const QString &to) { return fs::moveIfFree(c.removeAfter, to); },
                            m_directory.backupPathOf(c.backupName), [&] { return highestNumber(c.backupName); });
    }
    // EPERM here is a sticky directory refusing the old name's removal: a copy would not help.
    if (moved || (moved.error().code != EXDEV && moved.error().code != EMLINK))
        return moved;
    if (Result<void> copied = copyBackup(s); !copied)
        return copied;
    platform::FileDescriptor held;
    const Result<void> removed = fs::removeFile(c.removeAfter, held);
    fs::releaseLater(std::move(held));
    return removed;
}

bool Commit::flushStagedFiles()
{
    const auto anyPending = [this](auto pending) { return std::any_of(m_batch.begin(), m_batch.end(), pending); };
    const bool anyBackup = anyPending([](const StagedChange &s) { return s.backup.isPending(); });
    if (!anyBackup && !anyPending([](const StagedChange &s) { return s.target.isPending(); }))
        return true;
    Result<void> flushed;
    std::thread flushing([&] {
        flushed = fs::flushFileSystem(m_directory.directory());
        const QString backupDirectory = m_directory.backupDirectory();
        if (flushed && anyBackup && fs::deviceOf(backupDirectory) != fs::deviceOf(m_directory.directory()))
            flushed = fs::flushFileSystem(backupDirectory);
    });
    lookUpFreeNames();
    flushing.join();
    if (flushed)
        return true;
    for (std::size_t i = 0; i < m_batch.size(); ++i)
        fail(i, flushed.error().reason);
    return false;
}

void Commit::lookUpFreeNames()
{
    // A link looks its new name up with the directory locked, and where the kernel has not cached
    // the name yet, that means searching the directory on disk while every other link waits. While
    // the file system is flushed no link runs: the free names the batch links files to (and their
    // copies to in backup/) are looked up then, side by side, as look-ups share the lock, and each
    // link finds in the cache that its name is free. The links of a translation's outputs take a
    // fifth less time. A name that holds a file is cached already: the Run read it.
    parallelFor(
        m_batch.size(),
        [&](std::size_t i) {
            const StagedChange &s = m_batch[i];
            if (s.target.isPending() && (s.change.targetMustBeFree || s.change.targetWasFree))
                (void)fs::pathKind(s.change.target);
            if (s.backup.isPending())
                (void)fs::pathKind(m_directory.backupPathOf(s.change.backupName));
        },
        kCommitThreads);
}

void Commit::placeBackups()
{
    // backup/ a link now, and not held open by the Run (which then puts its copies in the directory
    // it holds, whatever the name comes to be): no copy is put there, and no file they protect is
    // changed.
    if (const QString refused = m_directory.backupDirectoryRefusal(); !refused.isEmpty()) {
        for (std::size_t i = 0; i < m_batch.size(); ++i) {
            const StagedChange &s = m_batch[i];
            if (s.backup.isPending() || s.backupKept || s.backupByLink || s.backupByMove)
                fail(i, refused);
        }
        return;
    }
    // The renames run on a few threads (they mostly wait on the file system); the report is then
    // written in the order of the batch. Each name is in the batch once, so no two threads rename
    // copies of one name. A converted file's old name goes into backup/ only once its new name is
    // in place (placeFiles).
    std::vector<std::optional<Result<void>>> placed(m_batch.size());
    parallelFor(m_batch.size(), [&](std::size_t i) {
        StagedChange &s = m_batch[i];
        const QString &name = s.change.backupName;
        if (protectsNothing(s))
            return; // placed with the files
        if (s.backup.isPending()) {
            placed[i] = placeBackup([&s](const QString &to) { return s.backup.placeIfFree(to); },
                                    m_directory.backupPathOf(name), [&] { return highestNumber(name); });
        } else if (s.backupByLink) {
            Result<void> linked = linkBackup(s);
            m_progress[i].linked = linked.ok();
            if (!linked && linkImpossible(linked.error().code))
                linked = copyBackup(s);
            placed[i] = std::move(linked);
        }
    }, kCommitThreads);
    bool anyPlaced = false;
    for (std::size_t i = 0; i < m_batch.size(); ++i)
        anyPlaced = notePlacedBackup(i, placed[i]) || anyPlaced;
    if (anyPlaced)
        flushBackups([](const StagedChange &s) { return !protectsNothing(s); });
}

bool Commit::notePlacedBackup(std::size_t i, const std::optional<Result<void>> &placed)
{
    const QString backupPath = m_directory.backupPathOf(m_batch[i].change.backupName);
    if (m_batch[i].backupKept) {
        m_outcomes[i].backup = backupPath; // the copy there holds these bytes already
        m_outcomes[i].backupKept = true;
        return false;
    }
    if (!placed)
        return false;
    if (!*placed) {
        const QString &reason = placed->error().reason;
        fail(i, reason.contains(QLatin1String(" since it was read, "))
                    ? reason
                    : QStringLiteral("backup failed: ") + backupPath + QLatin1Char(' ') + reason);
        return false;
    }
    m_outcomes[i].backup = backupPath;
    return true;
}

template <typename Which>
void Commit::flushBackups(Which which)
{
    if (const Result<void> flushed = fs::flushDirectory(m_directory.backupDirectory()); !flushed) {
        for (std::size_t i = 0; i < m_batch.size(); ++i) {
            const StagedChange &s = m_batch[i];
            if (which(s) && !m_progress[i].failed && !s.change.backupName.isEmpty() && !s.backupKept && !s.backupByMove)
                fail(i, QStringLiteral("backup failed: ") + flushed.error().reason);
        }
    }
}

Result<void> Commit::placeFile(StagedChange &s, bool oldStaysLinked)
{
    const FileChange &c = s.change;
    if (!c.target.isEmpty() || !c.removeAfter.isEmpty()) {
        if (Result<void> unchanged = unchangedSinceRead(c); !unchanged)
            return unchanged;
    }
    if (!s.target.isPending())
        return {};
    if (c.targetMustBeFree || c.targetWasFree)
        return s.target.placeIfFree(c.target);
    // A file replaced with no backup linked to it frees its blocks; on the releasing threads.
    platform::FileDescriptor replaced;
    // The file the Run read is replaced only if it is still the one at its name when the new one
    // takes it: a save another program makes after the check above is kept, not lost.
    Result<void> placed =
        c.subjectAsRead && c.subject == c.target
            ? s.target.replaceIfStill(c.target, *c.subjectAsRead, oldStaysLinked ? nullptr : &replaced)
            : s.target.replace(c.target, oldStaysLinked ? nullptr : &replaced);
    fs::releaseLater(std::move(replaced));
    return placed;
}

// Puts the files in place: the new name first, then the old one goes. Says whether the directory
// changed.
bool Commit::placeFiles()
{
    // The copies that protect nothing go in beside the files (backup/ has a lock of its own).
    std::vector<std::optional<Result<void>>> backedUp(m_batch.size());
    const bool refused = !m_directory.backupDirectoryRefusal().isEmpty();
    parallelFor(m_batch.size(), [&](std::size_t i) {
        Progress &p = m_progress[i];
        if (p.failed)
            return;
        StagedChange &copied = m_batch[i];
        if (protectsNothing(copied) && copied.backup.isPending() && !refused) {
            const QString &name = copied.change.backupName;
            backedUp[i] = placeBackup([&copied](const QString &to) { return copied.backup.placeIfFree(to); },
                                      m_directory.backupPathOf(name), [&] { return highestNumber(name); });
        }
        const StagedChange &s = m_batch[i];
        const Result<void> placed = placeFile(m_batch[i], p.linked && s.change.target == s.change.subject);
        p.placed = placed.ok();
        if (!placed) {
            p.error = placed.error().reason;
            return;
        }
        if (const QString &old = s.change.removeAfter; !old.isEmpty()) {
            Result<void> removed;
            if (s.backupByMove) {
                removed = moveToBackup(s);
                if (!removed && removed.error().code != 0 && removed.error().code != EEXIST)
                    removed = Error{QStringLiteral("cannot be moved into backup/: ") +
                                        QString::fromLocal8Bit(std::strerror(removed.error().code)),
                                    removed.error().code};
                else if (!removed)
                    removed = removed.error().prefixed(QStringLiteral("cannot be moved into backup/: "));
            } else {
                platform::FileDescriptor held;
                removed = fs::removeFile(old, held);
                fs::releaseLater(std::move(held));
            }
            p.removed = removed.ok();
            p.movedToBackup = removed.ok() && s.backupByMove;
            if (!removed)
                p.removeError = removed.error().reason;
        }
    }, kCommitThreads);
    bool anyBackedUp = false;
    for (std::size_t i = 0; i < m_batch.size(); ++i) {
        if (protectsNothing(m_batch[i]) && !m_progress[i].failed)
            anyBackedUp = notePlacedBackup(i, backedUp[i]) || anyBackedUp;
    }
    if (anyBackedUp)
        flushBackups(protectsNothing);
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
        ChangeOutcome &outcome = m_outcomes[i];
        if (!c.target.isEmpty()) {
            changed = true;
            outcome.written = c.target;
        }
        if (!c.removeAfter.isEmpty()) {
            if (!p.removed) {
                fail(i, QStringLiteral("converted into ") + c.renamedTo + QStringLiteral(", but the old file ") +
                            p.removeError);
                continue;
            }
            changed = true;
            outcome.goneName = c.removeAfter;
            if (p.movedToBackup) {
                outcome.backup = m_directory.backupPathOf(c.backupName);
                outcome.backupMoved = true;
            } else if (c.target.isEmpty() && c.renamedTo.isEmpty()) {
                outcome.removed = c.removeAfter;
            }
        }
        if (!c.renamedTo.isEmpty())
            outcome.renamedTo = c.renamedTo;
    }
    return changed;
}

// A backup made by link whose file was then not replaced is still a name of the live file: it gets
// bytes of its own, so a later change to the file in place cannot reach the backup.
void Commit::detachBackups()
{
    parallelFor(m_batch.size(), [&](std::size_t i) {
        Progress &p = m_progress[i];
        if (!p.linked || p.placed)
            return;
        const QString backupPath = m_directory.backupPathOf(m_batch[i].change.backupName);
        const auto detach = [&]() -> Result<void> {
            const Result<fs::FileContents> held = fs::readRegularFile(backupPath, largestFileRead());
            if (!held)
                return held.error();
            if (!held->complete)
                return Error{QStringLiteral("it is larger than any file the Run reads")};
            Result<fs::StagedFile> copy =
                fs::StagedFile::write(backupPath, held->bytes, held->mode, held->attributes.get(), true);
            if (!copy)
                return copy.error();
            if (Result<void> flushed = copy->flush(); !flushed)
                return flushed;
            return copy->replace(backupPath); // a second name of a live file: nothing is freed
        };
        if (const Result<void> detached = detach(); !detached)
            p.detachError = detached.error().reason;
    }, kCommitThreads);
    for (std::size_t i = 0; i < m_batch.size(); ++i) {
        if (!m_progress[i].detachError.isEmpty())
            m_outcomes[i].failures << Failure{m_directory.backupPathOf(m_batch[i].change.backupName),
                                              QStringLiteral("still a second name of ") + m_batch[i].change.subject +
                                                  QStringLiteral(" (it could not be made a copy of its own: ") +
                                                  m_progress[i].detachError + QLatin1Char(')'),
                                              m_batch[i].change.owner};
    }
}

} // namespace

BatchOutcome commitBatch(std::vector<StagedChange> batch, const DirectoryView &directory, DirectoryFlush flush)
{
    BatchOutcome outcome;
    if (batch.empty())
        return outcome;
    bool directoryChanged = false;
    {
        Commit commit(batch, directory, outcome.changes);
        if (commit.flushStagedFiles()) {
            commit.placeBackups();
            directoryChanged = commit.placeFiles();
            commit.detachBackups();
        }
    }
    outcome.movedIntoBackup =
        std::any_of(batch.begin(), batch.end(), [](const StagedChange &s) { return s.backupByMove; });
    outcome.directoryChanged = directoryChanged;
    batch.clear(); // what was not put in place is removed before the directory is flushed
    if (flush == DirectoryFlush::Now)
        flushDirectories(outcome, directory);
    return outcome;
}

void flushDirectories(BatchOutcome &outcome, const DirectoryView &directory)
{
    if (outcome.directoryChanged) {
        if (const Result<void> flushed = fs::flushDirectory(directory.directory()); !flushed)
            outcome.failures << Failure{directory.directory(), flushed.error().reason};
        if (outcome.movedIntoBackup) {
            if (const Result<void> flushed = fs::flushDirectory(directory.backupDirectory()); !flushed)
                outcome.failures << Failure{directory.backupDirectory(), flushed.error().reason};
        }
    }
    outcome.directoryChanged = outcome.movedIntoBackup = false;
}

} // namespace pm
