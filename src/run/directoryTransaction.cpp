// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/directoryTransaction.h"

#include "run/batchWriter.h"

#include <QSet>

#include <algorithm>

namespace pm {

DirectoryTransaction::DirectoryTransaction(const QString &directory, bool dryRun, RunReport &report)
    : m_view(dryRun ? dryRunDirectory(directory) : realDirectory(directory))
    , m_report(report)
    , m_given(m_view->names())
    , m_writer(std::make_unique<BatchWriter>(*this, dryRun))
{
}

DirectoryTransaction::~DirectoryTransaction() = default;

Result<StagedChange> DirectoryTransaction::stage(FileChange change) const
{
    // Within one Run backup/NAME is written once: the first copy holds the oldest contents, the
    // user's own file, and a later step must not replace it with a file this Run wrote.
    const auto backedUpAlready = [this](const QString &name) {
        const std::shared_lock lock(m_namesLock);
        return m_given.backedUp(name);
    };
    if (!change.backupName.isEmpty() && backedUpAlready(change.backupName)) {
        change.backupName.clear();
        change.backupBytes.clear();
    }
    return m_view->stage(std::move(change));
}

bool DirectoryTransaction::preparedTooEarly(const FileResult &result) const
{
    const std::shared_lock lock(m_namesLock);
    if (!m_given.lastCommitGaveAny())
        return false;
    const auto given = [this](const QString &path) {
        return !path.isEmpty() && m_given.givenByLastCommit(fileNameOf(path));
    };
    for (const StagedChange *s : result.staged()) {
        if (given(s->change.target) || given(s->change.renamedTo) || given(s->change.backupName))
            return true;
    }
    for (const QString &path : result.upToDatePaths()) {
        if (given(path))
            return true;
    }
    return false;
}

BatchResult DirectoryTransaction::commit(Batch::Taken taken, const std::function<void()> &namesGiven,
                                         const std::function<void()> &afterPrevious)
{
    std::vector<StagedChange> &batch = taken.changes;
    BatchResult result;
    result.failures = std::move(taken.failures);
    result.upToDate = std::move(taken.upToDate);
    std::vector<std::optional<journal::FileEntry>> entries;
    std::vector<bool> writtenAhead; // by change: whether its entry goes into the journal
    QList<journal::FileEntry> pending;
    entries.reserve(batch.size());
    writtenAhead.reserve(batch.size());
    for (const StagedChange &s : batch) {
        const FileChange &c = s.change;
        entries.push_back(c.journalEntry);
        writtenAhead.push_back(c.journalEntry && (!c.target.isEmpty() || !c.removeAfter.isEmpty()));
        if (writtenAhead.back())
            pending << *c.journalEntry;
    }
    // The journal is written ahead of the batch, always: a batch whose lines are not on disk is
    // not put in place, nor is anything after it, so no change is ever placed that undo cannot
    // find.
    QString notWritten = journalFailure();
    qsizetype firstAhead = 0;
    if (notWritten.isEmpty() && m_journal && !pending.isEmpty()) {
        // A batch with staged files flushes the file system before it puts anything in place
        // (see commit.h), and that flush takes the journal along.
        const bool flushFollows = std::any_of(batch.begin(), batch.end(), [](const StagedChange &s) {
            return s.target.isPending() || s.backup.isPending();
        });
        if (const Result<qsizetype> ahead = m_journal->writeAhead(pending, flushFollows); !ahead) {
            notWritten = ahead.error().reason;
            const std::lock_guard lock(m_stopLock);
            m_journalFailure = notWritten;
            m_stopped.store(true, std::memory_order_release);
        } else {
            firstAhead = *ahead;
        }
    }
    if (!notWritten.isEmpty()) {
        const QString reason = QStringLiteral("not changed: the Run's journal cannot be written: ") + notWritten;
        result.changes.resize(batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i) {
            ChangeOutcome &o = result.changes[i];
            o.owner = batch[i].change.owner;
            o.subject = batch[i].change.subject;
            o.failures << Failure{o.subject, reason, o.owner};
            result.failures << o.failures;
        }
        batch.clear(); // its staged files go: nothing of it is placed
        if (afterPrevious)
            afterPrevious();
        m_report.failures << result.failures;
        return result;
    }

    // The new names the batch gives (a converted file's, a translation output's), by change.
    std::vector<std::optional<Written>> writers;
    writers.reserve(batch.size());
    std::vector<QByteArray> notesOf;
    notesOf.reserve(batch.size());
    for (const StagedChange &s : batch) {
        const FileChange &c = s.change;
        notesOf.push_back(c.note);
        writers.emplace_back();
        if (!c.target.isEmpty() && (!c.renamedTo.isEmpty() || !c.outputOf.isEmpty())) {
            const QString &from = c.madeFrom.source.isEmpty() ? c.subject : c.madeFrom.source;
            writers.back() = Written{fileNameOf(from).toString(), !c.renamedTo.isEmpty()};
        }
    }

    BatchOutcome placed = m_view->commit(std::move(batch));
    result.changes = std::move(placed.changes);
    for (const ChangeOutcome &o : result.changes)
        result.failures << o.failures;

    QList<bool> placedAhead;
    {
        std::unique_lock namesLock(m_namesLock);
        m_given.startCommit();
        for (std::size_t i = 0; i < result.changes.size(); ++i) {
            const ChangeOutcome &o = result.changes[i];
            if (!o.written.isEmpty() && writers[i])
                m_given.addWritten(fileNameOf(o.written), writers[i]->from, writers[i]->conversion);
            if (!o.backup.isEmpty())
                m_given.addBackup(fileNameOf(o.backup));
            if (writtenAhead[i])
                placedAhead << o.placed();
        }
    }
    if (namesGiven)
        namesGiven();
    m_view->flushCommitted(placed);
    result.failures << placed.failures;
    // What follows (the journal's record, the report) goes in the order of the batches.
    if (afterPrevious)
        afterPrevious();
    if (m_journal) {
        if (const Result<void> settled = m_journal->settle(firstAhead, pending, placedAhead); !settled)
            result.failures << Failure{m_view->directory(),
                                       QStringLiteral("the Run's journal could not be written (undo cannot take "
                                                      "this Run back): ") +
                                           settled.error().reason};
        QList<QByteArray> notes;
        for (std::size_t i = 0; i < result.changes.size(); ++i) {
            if (!notesOf[i].isEmpty() && result.changes[i].placed())
                notes << notesOf[i];
        }
        if (const Result<void> noted = m_journal->note(notes); !noted)
            result.failures << Failure{m_view->directory(),
                                       QStringLiteral("the account of a translation could not be kept in the Run's "
                                                      "journal: ") +
                                           noted.error().reason};
    }
    record(result, entries);
    return result;
}

void DirectoryTransaction::record(const BatchResult &result,
                                  const std::vector<std::optional<journal::FileEntry>> &entries)
{
    m_report.failures << result.failures;
    if (!m_keepFileLists)
        return;
    // In the order a batch puts them in place: the copies, then the old names moved into backup/.
    for (const ChangeOutcome &o : result.changes) {
        if (!o.backup.isEmpty() && !o.backupMoved)
            m_report.backedUp << o.backup;
    }
    for (std::size_t i = 0; i < result.changes.size(); ++i) {
        const ChangeOutcome &o = result.changes[i];
        if (!o.written.isEmpty())
            m_report.written << o.written;
        if (o.backupMoved)
            m_report.backedUp << o.backup;
        if (!o.removed.isEmpty())
            m_report.removed << o.removed;
        if (!o.renamedTo.isEmpty())
            m_report.renamed << Rename{o.subject, o.renamedTo};
        if (entries[i] && o.placed())
            m_report.journal << *entries[i];
    }
}

} // namespace pm
