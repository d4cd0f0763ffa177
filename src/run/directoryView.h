// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chosen directory as the steps of one Run see it. The real directory reads and writes the
// file system; the dry run reads it too but writes nothing, and keeps what the Run would have
// written, so a later step sees the files an earlier one would have renamed or written. Steps
// and batches do the same in both: only the view differs.

#include "fs/platform.h"
#include "fs/result.h"
#include "run/discovery.h"
#include "run/fileChange.h"
#include "run/runNames.h"
#include "run/runReport.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace pm {

// The most bytes a Run reads of one file of the directory: the size of its largest kind, a
// bundle. A larger file is told by its size alone and never held in memory.
qsizetype largestFileRead();

class DirectoryView {
public:
    DirectoryView(const QString &directory, RunNames::Batches batches);
    virtual ~DirectoryView() = default;
    DirectoryView(const DirectoryView &) = delete;
    DirectoryView &operator=(const DirectoryView &) = delete;

    // The directory's absolute path.
    const QString &directory() const { return m_directory; }
    // Absolute path of a file directly in the directory.
    QString pathOf(const QString &fileName) const;
    QString backupDirectory() const;
    QString backupPathOf(const QString &fileName) const;
    // Holds backup/ open from now on, once it is a real directory (not a link): the copies then go
    // into that directory whatever its name comes to hold.
    void holdBackupDirectory() const;
    // Whether backup/ is held open: then it is a directory, and the copies go into it.
    bool holdsBackupDirectory() const { return m_backupHeld.load(std::memory_order_acquire); }
    // Whether the name of `path` is longer than the file system takes.
    bool nameTooLong(const QString &path) const;
    // Why backup/ cannot hold copies whatever it holds: it is a symbolic link, which would put the
    // copies (and replace files) outside the directory. Empty when it can.
    QString backupDirectoryRefusal() const;
    // Why the copy at `backupPath` cannot be put there whatever the Run does (a directory holds the
    // name, backup/ takes no new names from this process); empty when it can. Asked before a change
    // is staged, so nothing of it is placed.
    QString backupPathRefusal(const QString &backupPath) const;

    // The names the Run keeps: the listing, what the batches did to it, the names the Run gave.
    // Both views keep them alike, so a dry run sees the directory as the Run would leave it.
    RunNames &names() const { return m_names; }

    // The files the step's filter lists match, as the Run has left the directory so far: it is
    // read once, when the first step asks.
    FoundFiles find(const QList<QStringList> &filterLists) const { return m_names.find(filterLists); }
    // Removes the staged files a killed Run left directly in the directory, found as it is read
    // for the listing; says how many went. Only under the directory's lock, before any batch.
    int removeLeftoverTemporaries() const;
    // These may be called from several threads at once while files are prepared: nothing they
    // read changes until the next commit.
    virtual Result<fs::FileContents> read(const QString &path) const = 0;
    virtual fs::PathKind kind(const QString &path) const = 0;
    // Makes a change ready for a batch, or says why it cannot be made.
    virtual Result<StagedChange> stage(FileChange change) const = 0;

    // Puts a batch in place in its order, and says what became of each change. What it leaves to
    // flushCommitted (the flushes that make its renames durable) is done there, once the names the
    // batch gave are known.
    virtual BatchOutcome commit(std::vector<StagedChange> batch) = 0;
    virtual void flushCommitted(BatchOutcome &outcome) { (void)outcome; }

protected:
    // Whether the listing tells that nothing is at `path`, a name directly in the directory (see
    // RunNames::mayBeThere). Most names a Run asks about are new ones (a translation's outputs, a
    // conversion's new names): a look-up of each would wait on the directory's lock while the
    // batch before takes names in it.
    bool listedFree(const QString &path) const;

private:
    QString m_directory;
    mutable RunNames m_names;
    // The directory opened once: every file operation of the Run resolves its names against it.
    platform::DirectoryBinding m_binding;
    mutable std::mutex m_backupLock;
    mutable platform::DirectoryBinding m_backupBinding;
    mutable std::atomic<bool> m_backupHeld = false;
    long m_nameLimit = 255; // bytes
};

// The directory on disk: a change's staged files are written when it is staged, and a batch is
// committed by the protocol of commitBatch.
std::unique_ptr<DirectoryView> realDirectory(const QString &directory);
// A dry run of the directory: it is read, never written. A committed change goes into the report
// and into an overlay of the names it would have written and removed, so later steps see them.
std::unique_ptr<DirectoryView> dryRunDirectory(const QString &directory);

} // namespace pm
