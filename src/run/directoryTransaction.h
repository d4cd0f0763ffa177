// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The changes one Run makes to the chosen directory, step after step: each step reads the
// directory through it, stages the changes of its files into a batch and commits the batch
// before the next step starts, so a later step sees what an earlier one did. Whether the Run is a
// dry run is settled here once, by the view it is given; steps and batches never ask.

#include "fs/fileNames.h"
#include "journal/journalFile.h"
#include "run/batch.h"
#include "run/directoryView.h"
#include "run/runNames.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace pm {

// What putting one batch in place did: every failure of its files in order (those found while they
// were prepared and staged, then those of putting them in place), and an outcome per change.
struct BatchResult {
    QList<Failure> failures;
    QList<UpToDate> upToDate; // files that held their result already
    std::vector<ChangeOutcome> changes;
};

class BatchWriter;

class DirectoryTransaction final : public ChangeStager {
public:
    DirectoryTransaction(const QString &directory, bool dryRun, RunReport &report);
    DirectoryTransaction(const DirectoryTransaction &) = delete;
    DirectoryTransaction &operator=(const DirectoryTransaction &) = delete;

    // Absolute path of a file directly in the directory.
    QString pathOf(const QString &fileName) const { return m_view->pathOf(fileName); }
    QString backupDirectory() const { return m_view->backupDirectory(); }
    // Whether a new file's name is longer than the file system takes.
    bool nameTooLong(const QString &path) const { return m_view->nameTooLong(path); }

    // Removes the staged files a killed Run left in the directory (not in backup/ nor among the
    // journals), as the directory is read for the Run's listing; says how many went.
    int removeLeftoverTemporaries() const { return m_view->removeLeftoverTemporaries(); }
    // These read the directory as the Run sees it; they may be called from several threads at
    // once while files are prepared, and while the batch before is being put in place (see
    // preparedTooEarly).
    FoundFiles find(const QList<QStringList> &filterLists) const { return m_view->find(filterLists); }
    Result<fs::FileContents> read(const QString &path) const { return m_view->read(path); }
    fs::PathKind kind(const QString &path) const { return m_view->kind(path); }
    // What this Run wrote at a path: from which file (its name), and whether by converting it.
    using Written = RunNames::Written;
    // What this Run already wrote at `path` (then it holds no user's file any more); nothing if
    // nothing.
    std::optional<Written> writtenThisRun(const QString &path) const
    {
        const std::shared_lock lock(m_namesLock);
        return m_given.written(fileNameOf(path));
    }
    // Whether a result prepared while the last batch was being put in place must be prepared
    // again: one of its changes is about a name that batch has since given (a new name, a
    // translation output, a backup/NAME), which it could not see yet.
    bool preparedTooEarly(const FileResult &result) const;

    // Adds the results of one file to the batch, in the order of the file list.
    void add(FileResult &&result) { m_batch.add(std::move(result)); }
    // Changes in the batch, and the bytes they stage: a step commits once either grows past its bound.
    std::size_t pendingChanges() const { return m_batch.size(); }
    std::size_t pendingCost() const { return m_batch.cost(); }
    qsizetype pendingBytes() const { return m_batch.stagedBytes(); }
    // Puts every change of the batch in place, the journal (when the Run keeps one) written ahead
    // of it, and says what became of each change. The report, the names the Run gave and the
    // journal's record of what was placed are fed here, once, from those outcomes. A batch whose
    // journal lines cannot be written is not put in place at all, nor is any batch after it.
    // `namesGiven`, when set, is called once the names the batch gave are known (preparedTooEarly
    // can then be asked), before the journal's record and the report are fed; or not at all.
    // `afterPrevious`, when set, waits for the commit before this one to end: a commit may be
    // written ahead and put in place while the one before it still records what it did, and then
    // records what it did only after it.
    BatchResult commit(const std::function<void()> &namesGiven = {}, const std::function<void()> &afterPrevious = {})
    {
        return commit(m_batch.take(), namesGiven, afterPrevious);
    }
    // The same for a batch taken before (takeBatch), on another thread than the one that took it:
    // the batch is then empty, and may be filled again while this one is being committed.
    Batch::Taken takeBatch() { return m_batch.take(); }
    BatchResult commit(Batch::Taken taken, const std::function<void()> &namesGiven,
                       const std::function<void()> &afterPrevious);
    // Why the journal could not be written ahead of a batch; empty while it could. Once set, the
    // Run puts nothing more in place.
    QString journalFailure() const
    {
        const std::lock_guard lock(m_stopLock);
        return m_journalFailure;
    }
    bool stopped() const { return m_stopped.load(std::memory_order_acquire); }
    // The one writer of the directory: the steps and undo hand it their files.
    BatchWriter &writer() { return *m_writer; }
    // The journal this Run writes ahead of every batch; none in a dry run.
    void keepJournal(journal::Recorder *recorder) { m_journal = recorder; }
    // Without file lists the report keeps counts and failures only (not every path written, renamed
    // or backed up, nor the journal's entries), so a Run's memory does not grow with the directory.
    void keepFileLists(bool keep) { m_keepFileLists = keep; }

    ~DirectoryTransaction();

    // Stages a change of a file result (see ChangeStager): within one Run backup/NAME is written
    // once.
    Result<StagedChange> stage(FileChange change) const override;

private:
    // Feeds the report and the names the Run gave from what a batch did.
    void record(const BatchResult &result, const std::vector<std::optional<journal::FileEntry>> &entries);

    std::unique_ptr<DirectoryView> m_view;
    RunReport &m_report;
    Batch m_batch;
    journal::Recorder *m_journal = nullptr;
    bool m_keepFileLists = true;
    // New names this Run gave (converted files, translation outputs) and the backup/NAME copies it
    // made, by file name; files it changed in place are not among them, as no later change asks
    // about those. The view keeps them, with the listing.
    RunNames &m_given;
    mutable std::shared_mutex m_namesLock; // m_given, read while a commit adds to it
    mutable std::mutex m_stopLock;
    QString m_journalFailure;
    std::atomic<bool> m_stopped = false;
    std::unique_ptr<BatchWriter> m_writer;
};

} // namespace pm
