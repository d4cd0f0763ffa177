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

namespace pm {

// The steps of a Run, as its status counts them.
enum class StepKind { Conversion, Translation, Edit };

struct StepContext {
    StepContext(DirectoryTransaction &t, RunReport &r, const RunPlan &p, const RunOptions &o)
        : transaction(t), report(r), plan(p), options(o)
    {
    }

    DirectoryTransaction &transaction;
    RunReport &report;
    const RunPlan &plan;
    const RunOptions &options;
    int filesDone = 0;

    // The files a step sets out to handle (for progress).
    void selected(const QStringList &files) { report.filesSelected += int(files.size()); }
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

    // Handles each path with handle(path, result) on a few threads, a range of files at a time, and
    // adds the results to the batch in list order; a batch that has grown past its bound is put in
    // place between two ranges, so a step of any size holds a bounded number of staged files.
    // Files are held in memory whole, so the number of threads for `kind` keeps the bytes in flight
    // near two bundles' size. A file stages at most `stagedPerFile` files (outputs and copies). With
    // `counted`, each file is one the step counts, and reports progress. Once the Run is cancelled
    // no further file is started.
    template <typename Handle>
    void forEachFile(const QStringList &paths, FileKind kind, bool counted, Handle handle, qsizetype stagedPerFile = 2)
    {
        const std::size_t threads = filesAtOnce(kind);
        const qsizetype range = filesPerRange(kind, stagedPerFile);
        for (qsizetype start = 0; start < paths.size(); start += range) {
            if (cancelled())
                return;
            const qsizetype n = std::min(range, paths.size() - start);
            std::vector<FileResult> results;
            results.reserve(std::size_t(n));
            for (qsizetype i = 0; i < n; ++i)
                results.emplace_back(transaction, paths.at(start + i));
            const auto askCancel = options.cancelRequested;
            parallelFor(
                std::size_t(n),
                [&](std::size_t i) {
                    if (askCancel && askCancel())
                        return;
                    handle(paths.at(start + qsizetype(i)), results[i]);
                },
                threads);
            if (cancelled())
                return; // the range's results are dropped with the batch
            for (FileResult &r : results) {
                m_inBatch.push_back(BatchFile{r.owner(), counted});
                transaction.add(std::move(r));
                if (counted)
                    fileDone();
            }
            if (transaction.pendingChanges() >= batchChanges() || transaction.pendingBytes() >= kBatchBytes)
                commit();
        }
    }
    static std::size_t filesAtOnce(FileKind kind);

    // The bounds of a batch: what a Run holds staged at once, and what a kill can leave half done.
    // A batch costs a flush of the file system and of the directories whatever its size, so small
    // files go in batches of many. Each change holds up to two staged files open, and without a
    // backup the file it replaces (until its blocks are freed): at most kMostChanges a batch,
    // fewer where the limit of open descriptors is lower.
    static constexpr std::size_t kMostChanges = 2048;
    static std::size_t batchChanges();
    static constexpr qsizetype kBatchBytes = qsizetype(64) << 20;

private:
    static qsizetype filesPerRange(FileKind kind, qsizetype stagedPerFile);
    // Counts the files of the batch just committed and adds their rows to the report.
    void account(const std::vector<Placement> &placements);

    struct BatchFile {
        QString file;
        bool counted; // a file the step set out to handle, not one it only copies
    };
    StepKind m_kind = StepKind::Conversion;
    std::vector<BatchFile> m_inBatch;
    qsizetype m_firstFailure = 0;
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
// Why a source of a translation cannot be translated (shorter than `size` bytes); empty if fine.
QString shortSourceReason(const fs::FileContents &contents, qsizetype size, const char *what);

} // namespace pm
