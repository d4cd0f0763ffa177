// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps a Run is made of, for every target model and the translations. Each step
// discovers its files, prepares the changes of each file and commits them as one batch.

#include "fs/parallelFor.h"
#include "model/deviceVariant.h"
#include "plan/runPlan.h"
#include "run/batchWriter.h"
#include "run/directoryTransaction.h"
#include "run/runOptions.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace pm {

// The steps of a Run, as its status counts them.
enum class StepKind { Conversion, Translation, Edit };

struct StepContext {
    StepContext(DirectoryTransaction &t, RunReport &r, const RunPlan &p, const RunOptions &o);
    ~StepContext() { transaction.writer().finishCommit(); }
    StepContext(const StepContext &) = delete;
    StepContext &operator=(const StepContext &) = delete;

    DirectoryTransaction &transaction;
    RunReport &report;
    const RunPlan &plan;
    const RunOptions &options;
    int filesDone = 0; // files prepared, for progress

    // The files a step sets out to handle (for progress).
    void selected(const FileList &names) { report.filesSelected += int(names.size()); }
    // A step starts: what it puts in place and fails is its own from here, and counted as `kind`.
    void beginStep(StepKind kind);
    // Whether the Run is to stop: cancelled (noted in the report the first time it is seen), or its
    // journal could not be written.
    bool cancelled()
    {
        if (!report.cancelled && options.cancelRequested && options.cancelRequested())
            report.cancelled = true;
        return report.cancelled || transaction.stopped();
    }
    // Puts the batch in hand in place, unless the Run is to stop: then it stays unwritten and is
    // dropped with the transaction. Steps call it at their end.
    void commit() { transaction.writer().commit(); }

    // Hands the files `names` (as found) to the directory's writer, which prepares each with
    // handle(path, result) on a few threads and puts them in place in bounded batches. Files are
    // held in memory whole, so the number of threads for `kind` keeps the bytes in flight near two
    // bundles' size. A file stages at most `stagedPerFile` files (outputs and copies). With
    // `counted`, each file is one the step counts, and reports progress. The names of the files
    // started are let go of as it goes.
    template <typename Handle>
    void forEachFile(FileList &names, FileKind kind, bool counted, Handle handle, qsizetype stagedPerFile = 2)
    {
        BatchWriter::Files files;
        files.count = names.size();
        files.pathAt = [&](qsizetype i) { return transaction.pathOf(names.at(i).toString()); };
        files.releaseBefore = [&](qsizetype i) { names.releaseBefore(i); };
        files.threads = filesAtOnce(kind);
        files.range = filesPerRange(kind, stagedPerFile);
        files.counted = counted;
        transaction.writer().write(files, handle);
    }
    static std::size_t filesAtOnce(FileKind kind);
    static std::size_t batchChanges() { return BatchWriter::batchChanges(); }

private:
    static qsizetype filesPerRange(FileKind kind, qsizetype stagedPerFile);
    // Counts the files of a batch just committed and adds their rows to the report.
    void account(const CommittedBatch &batch);
    void fileDone();

    StepKind m_kind = StepKind::Conversion;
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
