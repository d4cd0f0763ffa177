// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/directoryTransaction.h"

#include <QSet>

#include <algorithm>

namespace pm {

DirectoryTransaction::DirectoryTransaction(const QString &directory, bool dryRun, RunReport &report)
    : m_view(dryRun ? dryRunDirectory(directory) : realDirectory(directory))
    , m_report(report)
    , m_given(m_view->names())
{
}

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
    for (const auto &entry : result.m_entries) {
        if (const auto *s = std::get_if<StagedChange>(&entry)) {
            if (given(s->change.target) || given(s->change.renamedTo) || given(s->change.backupName))
                return true;
        }
    }
    return false;
}

std::vector<Placement> DirectoryTransaction::commit()
{
    std::vector<StagedChange> batch = m_batch.take();
    std::vector<Placement> placements;
    std::vector<std::optional<journal::FileEntry>> entries;
    std::vector<bool> writtenAhead;
    QList<journal::FileEntry> pending;
    placements.reserve(batch.size());
    entries.reserve(batch.size());
    writtenAhead.reserve(batch.size());
    // The new names the batch gives (a converted file's, a translation output's), by change.
    std::vector<std::optional<Written>> writers;
    writers.reserve(batch.size());
    for (const StagedChange &s : batch) {
        const FileChange &c = s.change;
        writers.emplace_back();
        if (!c.target.isEmpty() && (!c.renamedTo.isEmpty() || !c.outputOf.isEmpty())) {
            const QString &from = c.madeFrom.source.isEmpty() ? c.subject : c.madeFrom.source;
            writers.back() = Written{fileNameOf(from).toString(), !c.renamedTo.isEmpty()};
        }
        placements.push_back(Placement{c.owner, c.target, c.renamedTo,
                                       c.backupName.isEmpty() ? QString() : m_view->backupPathOf(c.backupName),
                                       c.target.isEmpty() && c.renamedTo.isEmpty() ? c.removeAfter : QString()});
        entries.push_back(c.journalEntry);
        writtenAhead.push_back(c.journalEntry && (!c.target.isEmpty() || !c.removeAfter.isEmpty()));
        if (writtenAhead.back())
            pending << *c.journalEntry;
    }
    if (m_journal) {
        // A batch with staged files flushes the file system before it puts anything in place
        // (see commit.h), and that flush takes the journal along.
        const bool flushFollows = std::any_of(batch.begin(), batch.end(), [](const StagedChange &s) {
            return s.target.isPending() || s.backup.isPending();
        });
        if (const Result<void> ahead = m_journal->writeAhead(pending, flushFollows); !ahead)
            m_report.failures << Failure{m_view->directory(),
                                         QStringLiteral("the Run's journal could not be written (undo cannot take "
                                                        "this Run back): ") + ahead.error().reason};
    }

    const qsizetype written = m_report.written.size();
    const qsizetype backedUp = m_report.backedUp.size();
    const qsizetype renamed = m_report.renamed.size();
    const qsizetype removed = m_report.removed.size();
    m_view->commit(std::move(batch), m_report);
    QSet<QString> newWritten;
    QSet<QString> newBackups;
    QSet<QString> newNames;
    for (qsizetype i = written; i < m_report.written.size(); ++i)
        newWritten.insert(m_report.written.at(i));
    for (qsizetype i = backedUp; i < m_report.backedUp.size(); ++i)
        newBackups.insert(m_report.backedUp.at(i));
    for (qsizetype i = renamed; i < m_report.renamed.size(); ++i)
        newNames.insert(m_report.renamed.at(i).to);
    QSet<QString> newRemoved;
    for (qsizetype i = removed; i < m_report.removed.size(); ++i)
        newRemoved.insert(m_report.removed.at(i));

    // A path is written, a name taken and a copy made at most once per batch, so what the report
    // gained tells which change did it. A change's new name and its backup are noted one after the
    // other: a converted file's backup/NAME is the name it was made from, and is kept once.
    QList<bool> placedAhead;
    std::unique_lock namesLock(m_namesLock);
    m_given.startCommit();
    for (std::size_t i = 0; i < placements.size(); ++i) {
        Placement &p = placements[i];
        if (!newWritten.contains(p.target))
            p.target.clear();
        if (!newNames.contains(p.renamedTo))
            p.renamedTo.clear();
        if (!newBackups.contains(p.backup))
            p.backup.clear();
        if (!p.target.isEmpty() && writers[i])
            m_given.addWritten(fileNameOf(p.target), writers[i]->from, writers[i]->conversion);
        if (!p.backup.isEmpty())
            m_given.addBackup(fileNameOf(p.backup));
        p.removed = newRemoved.contains(p.removed) ? p.removed : QString();
        const bool placed = entries[i] && (!p.target.isEmpty() || !p.renamedTo.isEmpty() || !p.removed.isEmpty());
        if (placed && m_keepFileLists)
            m_report.journal << *entries[i];
        if (writtenAhead[i])
            placedAhead << placed;
    }
    namesLock.unlock();
    if (m_journal) {
        if (const Result<void> settled = m_journal->settle(placedAhead); !settled)
            m_report.failures << Failure{m_view->directory(),
                                         QStringLiteral("the Run's journal could not be written (undo cannot take "
                                                        "this Run back): ") + settled.error().reason};
    }
    if (!m_keepFileLists) {
        m_report.written.resize(written);
        m_report.backedUp.resize(backedUp);
        m_report.renamed.resize(renamed);
        m_report.removed.resize(removed);
    }
    return placements;
}

} // namespace pm
