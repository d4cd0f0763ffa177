// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/familyLayout.h"
#include "run/runSteps.h"

#include "fs/fileNames.h"
#include "fs/platform.h"
#include "plan/planText.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace pm {

std::size_t StepContext::filesAtOnce(FileKind kind)
{
    // A file in flight holds its bytes and their changed copy: eight bundles side by side are some
    // 34 MB, and keep the threads busy hashing (for the journal) and writing.
    constexpr qsizetype kBudget = 16 * layout::kBundleSize;
    const qsizetype perFile = 2 * layout::fileSize(kind);
    return std::size_t(std::clamp<qsizetype>(kBudget / perFile, 1, qsizetype(kFileSystemThreads)));
}

StepContext::StepContext(DirectoryTransaction &t, RunReport &r, const RunPlan &p, const RunOptions &o)
    : transaction(t)
    , report(r)
    , plan(p)
    , options(o)
{
    BatchWriter &writer = transaction.writer();
    writer.setStop([this] { return cancelled(); }, options.cancelRequested);
    writer.setFileDone([this] { fileDone(); });
}

qsizetype StepContext::filesPerRange(FileKind kind, qsizetype stagedPerFile)
{
    return BatchWriter::rangeFor(layout::fileSize(kind), stagedPerFile, filesAtOnce(kind));
}

void StepContext::beginStep(StepKind kind)
{
    m_kind = kind;
    transaction.writer().setAccounted([this](CommittedBatch &&batch) { account(batch); });
    std::optional<int> &count = kind == StepKind::Conversion    ? report.tally.converted
                                : kind == StepKind::Translation ? report.tally.translated
                                                                : report.tally.edited;
    count = count.value_or(0);
}

namespace {

// Adds `name` to the entry of `done` that starts with `prefix`, or starts that entry.
void addNamed(QStringList &done, const QString &prefix, const QString &name)
{
    const auto at = std::find_if(done.begin(), done.end(), [&](const QString &d) { return d.startsWith(prefix); });
    if (at == done.end())
        done << prefix + name;
    else
        *at += QStringLiteral(", ") + name;
}

} // namespace

void StepContext::account(const CommittedBatch &batch)
{
    // Failures of this batch by the file they belong to.
    QHash<QString, QStringList> failed;
    for (const Failure &f : batch.result.failures) {
        if (!f.owner.isEmpty())
            failed[f.owner] << (f.path == f.owner ? f.reason : fileName(f.path) + QStringLiteral(": ") + f.reason);
    }
    QStringList listed;
    for (const BatchFile &f : batch.files) {
        if (f.counted)
            listed << f.file;
    }
    report.filesDone += int(listed.size());
    // A file that held its result already is up to date, not handled, unless it is a translation
    // source: there its outputs are the files up to date.
    QSet<QString> upToDate;
    for (const UpToDate &u : batch.result.upToDate)
        upToDate.insert(u.owner);
    const bool countsOutputs = m_kind == StepKind::Translation;
    report.tally.upToDate += int(countsOutputs ? batch.result.upToDate.size() : upToDate.size());
    int handled = 0;
    for (const QString &file : std::as_const(listed)) {
        if (!failed.contains(file) && (countsOutputs || !upToDate.contains(file)))
            ++handled;
    }
    std::optional<int> &count = m_kind == StepKind::Conversion    ? report.tally.converted
                                : m_kind == StepKind::Translation ? report.tally.translated
                                                                  : report.tally.edited;
    count = count.value_or(0) + handled;

    // One row per file, in the order the step listed them, then the files it only backed up.
    const QSet<QString> listedSet(listed.cbegin(), listed.cend());
    QStringList files = listed;
    QHash<QString, FileOutcome> rows;
    for (const ChangeOutcome &p : batch.result.changes) {
        if (!rows.contains(p.owner) && !listedSet.contains(p.owner))
            files << p.owner;
        FileOutcome &row = rows[p.owner];
        if (!p.backup.isEmpty()) {
            report.tally.backupMade = report.tally.backupMade || !p.backupKept;
            row.done << QStringLiteral("backed up");
        }
        if (!p.renamedTo.isEmpty()) {
            row.done << QStringLiteral("converted to ") + fileName(p.renamedTo);
        } else if (!p.written.isEmpty() && m_kind == StepKind::Translation) {
            ++report.tally.outputs;
            addNamed(row.done, QStringLiteral("translated to "), fileName(p.written));
            row.outputs << fileName(p.written);
        } else if (!p.written.isEmpty() && m_kind == StepKind::Edit) {
            row.done << QStringLiteral("edited: ") + editDescription(plan.edit, plan.ampDirection, *plan.target);
        }
    }
    for (const UpToDate &u : batch.result.upToDate) {
        if (!countsOutputs)
            continue; // an edit's row says so below
        if (!rows.contains(u.owner) && !listedSet.contains(u.owner))
            files << u.owner;
        FileOutcome &row = rows[u.owner];
        addNamed(row.done, QStringLiteral("already up to date: "), fileName(u.path));
        row.upToDate << fileName(u.path);
    }
    // Rows are what a preview shows; a Run that keeps no file lists keeps none of them.
    if (!options.keepFileLists && !plan.dryRun)
        return;
    for (const QString &file : std::as_const(files)) {
        FileOutcome row = rows.value(file);
        row.file = file;
        row.failures = failed.value(file);
        if (row.done.isEmpty() && row.failures.isEmpty() && m_kind == StepKind::Edit && listedSet.contains(file))
            row.done << QStringLiteral("left unchanged: already holds these values");
        report.outcomes << row;
    }
}

void StepContext::fileDone()
{
    ++filesDone;
    if (options.progress)
        options.progress(filesDone, report.filesSelected);
}

QString fileName(const QString &path)
{
    return fileNameOf(path).toString();
}

FileChange changeOf(const QString &path, const fs::FileContents &in, bool backup)
{
    FileChange change;
    change.subject = path;
    change.subjectAsRead = in.stamp;
    change.subjectHasOtherNames = in.links > 1;
    change.attributes = in.attributes;
    if (backup && in.complete) {
        change.backupName = fileName(path);
        change.backupBytes = in.bytes;
        change.backupMode = in.mode;
    }
    return change;
}

QString notReadReason(const fs::FileContents &contents, const QString &outcome)
{
    return QStringLiteral("size %1 is larger than any file of its kind, %2").arg(contents.size).arg(outcome);
}

QString baseName(const QString &path)
{
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString unchangeableReason(const fs::FileContents &contents, FileKind kind)
{
    const qsizetype size = layout::fileSize(kind);
    if (!contents.complete || contents.bytes.size() > size) {
        // Told by its size alone: a file larger than its kind is not one of them.
        return QStringLiteral("size %1 is not a %2's %3 bytes, left unchanged")
            .arg(contents.complete ? contents.bytes.size() : contents.size)
            .arg(QLatin1String(kindName(kind)))
            .arg(size);
    }
    if (contents.bytes.size() < size) {
        return QStringLiteral("shorter than a %1 file (%2 of %3 bytes), left unchanged")
            .arg(QLatin1String(kindName(kind)))
            .arg(contents.bytes.size())
            .arg(size);
    }
    if (contents.readOnly)
        return QStringLiteral("read-only, left unchanged");
    return {};
}

QString shortSourceReason(const fs::FileContents &contents, qsizetype size, const char *what)
{
    if (!contents.complete)
        return notReadReason(contents, QStringLiteral("not translated"));
    if (contents.bytes.size() >= size)
        return {};
    return QStringLiteral("shorter than %1 (%2 of %3 bytes), not translated")
        .arg(QLatin1String(what))
        .arg(contents.bytes.size())
        .arg(size);
}

} // namespace pm
