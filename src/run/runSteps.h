// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps a Run is made of, shared by the five family tabs and the HD 300 / 400 tab. Each step
// discovers its files, prepares the changes of each file and commits them as one batch.

#include "model/deviceVariant.h"
#include "plan/runPlan.h"
#include "run/directoryTransaction.h"
#include "run/execute.h"
#include "run/parallelFor.h"

#include <QString>
#include <algorithm>
#include <deque>
#include <thread>
#include <vector>

namespace pm {

// The steps of a Run, as its status counts them.
enum class StepKind { Conversion, Translation, Edit };

struct StepContext {
    StepContext(DirectoryTransaction &t, RunReport &r, const RunPlan &p, const RunOptions &o)
        : transaction(t), report(r), plan(p), options(o)
    {
    }
    ~StepContext() { finishCommit(); }
    StepContext(const StepContext &) = delete;
    StepContext &operator=(const StepContext &) = delete;

    DirectoryTransaction &transaction;
    RunReport &report;
    const RunPlan &plan;
    const RunOptions &options;
    int filesDone = 0;

    // The files a step sets out to handle (for progress).
    void selected(const FileList &names) { report.filesSelected += int(names.size()); }
    // A step starts: what it puts in place and fails is its own from here, and counted as `kind`.
    void beginStep(StepKind kind);
    void fileDone();
    // Whether the Run is to stop; notes it in the report the first time it is seen.
    bool cancelled()
    {
        if (!report.cancelled && options.cancelRequested && options.cancelRequested())
            report.cancelled = true;
        return report.cancelled;
    }
    // Puts the batch in hand in place and counts its files, unless the Run was cancelled: then it
    // stays unwritten and is dropped with the transaction. Steps call it at their end.
    void commit();

    // Handles each of the files `names` (as found) with handle(path, result) on a few threads, a
    // range of files at a time, and adds the results to the batch in list order; a batch that has
    // grown past its bound is put in place while the files after it are prepared, so that the
    // disk writes one batch while the next is read and changed, and a step of any size holds a
    // bounded number of staged files. A file prepared while a batch was put in place is prepared
    // again if that batch gave a name it asks about (see preparedTooEarly). Files are
    // held in memory whole, so the number of threads for `kind` keeps the bytes in flight near two
    // bundles' size. A file stages at most `stagedPerFile` files (outputs and copies). With
    // `counted`, each file is one the step counts, and reports progress. Once the Run is cancelled
    // no further file is started. The names of the files started are let go of as it goes.
    template <typename Handle>
    void forEachFile(FileList &names, FileKind kind, bool counted, Handle handle, qsizetype stagedPerFile = 2)
    {
        const std::size_t threads = filesAtOnce(kind);
        const qsizetype range = filesPerRange(kind, stagedPerFile);
        // Results not yet in the batch, in list order: those prepared while a batch was being put
        // in place, and those a full batch had no room for. Up to two batches' bytes are prepared
        // ahead, so that the disk has data to write while a batch's names are put in place.
        std::deque<FileResult> held;
        std::size_t heldChanges = 0;
        qsizetype heldBytes = 0;
        const auto hold = [&](std::vector<FileResult> &results) {
            for (FileResult &r : results) {
                heldChanges += r.stagedChanges();
                heldBytes += r.stagedBytes();
                held.push_back(std::move(r));
            }
            results.clear();
        };
        // Once the batch being put in place is: a held result that asks about a name it gave is
        // prepared again.
        const auto recheckHeld = [&] {
            heldChanges = 0;
            heldBytes = 0;
            for (FileResult &r : held) {
                if (transaction.preparedTooEarly(r)) {
                    const QString path = r.owner();
                    r = FileResult(transaction, path);
                    handle(path, r);
                }
                heldChanges += r.stagedChanges();
                heldBytes += r.stagedBytes();
            }
        };
        // Adds held results to the batch while it has room; a full one is put in place in the
        // background, the rest waiting for it.
        const auto addHeld = [&] {
            const auto full = [&] {
                return transaction.pendingChanges() >= batchChanges() || transaction.pendingBytes() >= kBatchBytes;
            };
            while (!held.empty() && !full()) {
                FileResult &r = held.front();
                heldChanges -= r.stagedChanges();
                heldBytes -= r.stagedBytes();
                m_inBatch.push_back(BatchFile{r.owner(), counted});
                transaction.add(std::move(r));
                held.pop_front();
            }
            if (full())
                commitInBackground();
        };
        for (qsizetype start = 0; start < names.size(); start += range) {
            if (cancelled())
                return;
            const qsizetype n = std::min(range, names.size() - start);
            // Paths for a range at a time: only the names are held for the whole step.
            QStringList paths;
            paths.reserve(n);
            std::vector<FileResult> results;
            results.reserve(std::size_t(n));
            for (qsizetype i = 0; i < n; ++i) {
                paths << transaction.pathOf(names.at(start + i).toString());
                results.emplace_back(transaction, paths.back());
            }
            names.releaseBefore(start + n);
            const auto askCancel = options.cancelRequested;
            parallelFor(
                std::size_t(n),
                [&](std::size_t i) {
                    if (askCancel && askCancel())
                        return;
                    handle(paths.at(qsizetype(i)), results[i]);
                },
                threads);
            if (cancelled())
                return; // the range's results are dropped with the batch
            if (counted) {
                for (qsizetype i = 0; i < n; ++i)
                    fileDone();
            }
            hold(results);
            if (m_committing.joinable()) {
                if (heldChanges < batchChanges() && heldBytes < 2 * kBatchBytes && start + n < names.size())
                    continue; // the batch before is still being put in place
                finishCommit();
                recheckHeld();
            }
            addHeld();
        }
        // What a batch still being put in place left held is added once it is, while `handle` can
        // prepare it again; the batch after it may go on while the step's next files are prepared.
        while (!held.empty() && !cancelled()) {
            if (m_committing.joinable()) {
                finishCommit();
                recheckHeld();
            }
            addHeld();
        }
    }
    static std::size_t filesAtOnce(FileKind kind);

    // The bounds of a batch: what a Run holds staged at once, and what a kill can leave half done.
    // A batch costs a flush of the file system and of the directories whatever its size, so small
    // files go in batches of many. Each change holds up to two staged files open, and the files
    // prepared while the batch before is put in place as many; without a backup a change holds the
    // file it replaces too (until its blocks are freed): at most kMostChanges a batch, fewer where
    // the limit of open descriptors is lower.
    static constexpr std::size_t kMostChanges = 2048;
    static constexpr int kDescriptorsPerChange = 5;
    static std::size_t batchChanges();
    static constexpr qsizetype kBatchBytes = qsizetype(64) << 20;

private:
    static qsizetype filesPerRange(FileKind kind, qsizetype stagedPerFile);
    struct BatchFile {
        QString file;
        bool counted; // a file the step set out to handle, not one it only copies
    };
    // Counts the files of a batch just committed and adds their rows to the report; the failures
    // of the batch are those from `firstFailure` on.
    void account(const std::vector<Placement> &placements, const std::vector<BatchFile> &inBatch,
                 qsizetype firstFailure);
    // Puts the batch in hand in place on a thread of its own (a real directory only; a dry run
    // commits at once). Nothing but preparing files may happen until finishCommit.
    void commitInBackground();
    // Waits for a batch being put in place.
    void finishCommit();

    StepKind m_kind = StepKind::Conversion;
    std::vector<BatchFile> m_inBatch;
    qsizetype m_firstFailure = 0;
    std::thread m_committing;
};

// Conversion of the files of one other model into files of `target`.
void convertStep(StepContext &ctx, DeviceVariant target, const Conversion &conversion);
// Translation of the HD 300 (or HD 400) presets into presets of the family model `target`.
void translateIntoFamilyStep(StepContext &ctx, DeviceVariant target, DeviceVariant compactModel);
// The edit pass over the target's own files: stamp, amp/cab/mic, inputs, amp switching.
void editStep(StepContext &ctx, DeviceVariant target);
// Translation of the presets of `source` into HD 300 / HD 400 presets.
void translateFromFamilyStep(StepContext &ctx, DeviceVariant source);

// Part of a file name before its last dot, the whole name but its extension: "Lead v1.2.5xe" gives
// "Lead v1.2".
QString baseName(const QString &path);
QString fileName(const QString &path);
// Why a file read for changing must be left alone (shorter than its kind, read-only); empty if
// it can be changed.
QString unchangeableReason(const fs::FileContents &contents, FileKind kind);
// The change for a file just read: it is the subject, as read, and with `backup` its copy in
// backup/ is made from the bytes read.
FileChange changeOf(const QString &path, const fs::FileContents &in, bool backup);
// Why a file was not read (it is larger than any kind), ending in `outcome`.
QString notReadReason(const fs::FileContents &contents, const QString &outcome);
// Why a source of a translation cannot be translated (shorter than `size` bytes); empty if fine.
QString shortSourceReason(const fs::FileContents &contents, qsizetype size, const char *what);

} // namespace pm
