// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one writer of the chosen directory. Whoever changes files in it (the steps of a Run, undo)
// hands it the files to handle and a function that prepares one; the writer prepares them a range
// at a time on a few threads, adds the results to the transaction's batch in the order they were
// handed in, and puts a batch in place once it reaches its bounds, in the background while the
// next files are prepared. It owns every bound of a batch (the changes it holds, the bytes it
// stages, and so the descriptors it keeps open) and the pipelining: a result prepared while the
// batch before it was being put in place is prepared again when that batch gave a name it asks
// about. What each batch did goes to the one callback that accounts for it, once.

#include "run/directoryTransaction.h"
#include "run/fileList.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace pm {

// A file whose results went into a batch.
struct BatchFile {
    QString file;
    bool counted = true; // a file the producer set out to handle, not one it only copies
    qsizetype item = 0;  // its place among the files handed in
};

// What one batch did, for the producer that handed in its files.
struct CommittedBatch {
    std::vector<BatchFile> files; // in the order they were handed in
    BatchResult result;
};

class BatchWriter {
public:
    BatchWriter(DirectoryTransaction &transaction, bool dryRun);
    ~BatchWriter();
    BatchWriter(const BatchWriter &) = delete;
    BatchWriter &operator=(const BatchWriter &) = delete;

    // Prepares the results of one file into `out`; called on any thread.
    using Prepare = std::function<void(const QString &file, FileResult &out)>;
    struct Files {
        qsizetype count = 0;
        // The absolute path of file `i`, asked on the writer's thread in order.
        std::function<QString(qsizetype i)> pathAt;
        // Called once the files before `i` have been asked for: their names may go.
        std::function<void(qsizetype i)> releaseBefore;
        // How many files are prepared side by side, and how many a range holds.
        std::size_t threads = 1;
        qsizetype range = 1;
        bool counted = true;
    };
    // What each batch did; called on the writer's thread or the one that puts batches in place,
    // never on two at once.
    using Accounted = std::function<void(CommittedBatch &&batch)>;

    // Set once for the Run: whether it is to stop (asked on the writer's thread, between ranges),
    // the same question safe to ask from any thread (asked before each file), and what to call for
    // each counted file once prepared.
    void setStop(std::function<bool()> stop, std::function<bool()> stopRequested)
    {
        m_stop = std::move(stop);
        m_stopRequested = std::move(stopRequested);
    }
    void setFileDone(std::function<void()> fileDone) { m_fileDone = std::move(fileDone); }
    // Who accounts for the batches from now on (a step at its start).
    void setAccounted(Accounted accounted);

    // Hands every file through prepare() into the batches. Returns once each is in a batch (the
    // last may still be in hand, or being put in place), or once the Run is to stop (then the
    // results not yet in a batch are dropped).
    void write(const Files &files, const Prepare &prepare);
    // Puts the batch in hand in place and waits for it, unless the Run is to stop: then it stays
    // unwritten and is dropped with the transaction.
    void commit();
    // Waits for a batch being put in place in the background.
    void finishCommit();

    // The bounds of a batch: what a Run holds staged at once, and what a kill can leave half done.
    // A batch costs a flush of the file system and of the directories whatever its size, so small
    // files go in batches of many. Each change holds up to two staged files open, and the files
    // prepared while the batch before is put in place as many; without a backup a change holds the
    // file it replaces too (until its blocks are freed): at most kMostChanges a batch, fewer where
    // the limit of open descriptors is lower, whatever it is. A light change (costOf) holds one
    // staged file and replaces none: a batch holds twice as many of those.
    static constexpr std::size_t kMostChanges = 2048;
    static constexpr int kDescriptorsPerChange = 5;
    static constexpr qsizetype kBatchBytes = qsizetype(64) << 20;
    static std::size_t batchChanges();
    // The changes a batch holds when `available` descriptors are to be had: what is left of them
    // once the rest of the process has its headroom, at least one.
    static std::size_t batchChangesFor(int available);
    // How many files of `fileBytes` bytes, each staging up to `stagedPerFile` files, a range holds
    // when `threads` prepare them.
    static qsizetype rangeFor(qsizetype fileBytes, qsizetype stagedPerFile, std::size_t threads);

private:
    bool stopping() const { return m_transaction.stopped() || (m_stop && m_stop()); }
    // Puts the batch in hand in place on a thread of its own (a real directory only; a dry run
    // commits at once). Until the names it gave are known (waitForNamesGiven), nothing but preparing
    // files and filling the next batch with results that ask about none of its names may happen;
    // then the next batch may be put in place too.
    void commitInBackground();
    // Waits until the batch being put in place knows the names it gave: then the results prepared
    // meanwhile can be checked against them while the rest of its commit goes on.
    void waitForNamesGiven();
    // Calls fn with each file name a result's changes take or found up to date: what a batch it is
    // in may give, and what DirectoryTransaction::preparedTooEarly asks about.
    template <typename Fn>
    static void forEachNameOf(const FileResult &r, Fn fn);
    static std::uint64_t nameHash(QStringView name);
    void account(BatchResult &&result, std::vector<BatchFile> &&files);

    DirectoryTransaction &m_transaction;
    bool m_dryRun;
    std::function<bool()> m_stop;
    std::function<bool()> m_stopRequested;
    std::function<void()> m_fileDone;
    Accounted m_accounted;
    std::vector<BatchFile> m_inBatch;
    // The last commit started in the background; it waits for the one before it, if that one is
    // still recording what it did, before it records what it did itself.
    std::thread m_committing;
    // The commits started in the background so far, the last of them whose names are known, and
    // whether the results held were checked against its names (then no other is checked until the
    // next batch).
    std::uint64_t m_started = 0;
    std::mutex m_namesLock;
    std::condition_variable m_namesKnown;
    std::uint64_t m_namesKnownOf = 0; // under m_namesLock
    bool m_heldChecked = true;
    // The names (nameHash) the changes of the batch being filled take, and those of the batch
    // being put in place: the names it gives are among them, so a result that asks about none of
    // them joins the next batch before they are known.
    std::unordered_set<std::uint64_t> m_namesTaken;
    std::unordered_set<std::uint64_t> m_namesInFlight;
};

} // namespace pm
