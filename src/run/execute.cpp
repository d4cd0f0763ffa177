// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/execute.h"

#include "run/runSteps.h"
#include "run/setlistSteps.h"
#include "run/statusText.h"

#include "fs/platform.h"
#include "journal/journalFile.h"
#include "plan/planText.h"

#include <QDateTime>
#include <QDir>
#include <QJsonObject>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace pm {

void removeRunLeftovers(const DirectoryTransaction &transaction, const QString &directory,
                        const QString &backupDirectory)
{
    // Those of the directory are found as the transaction reads it for the Run's listing, so it
    // is read once.
    transaction.removeLeftoverTemporaries();
    if (fs::pathKind(backupDirectory) == fs::PathKind::Directory)
        fs::removeTemporaryFiles(backupDirectory);
    journal::removeTemporaryJournalFiles(directory);
}

namespace {

// Runs one step; a step cut short by a cancel counts the files of the chunks it put in place.
template <typename Step> void runStep(StepContext &ctx, StepKind kind, Step step)
{
    if (ctx.cancelled())
        return; // cancelled, or the journal cannot be written
    ctx.beginStep(kind);
    step();
}

void executeFamily(const RunPlan &plan, DeviceVariant target, StepContext &ctx)
{
    for (const Conversion &conversion : plan.conversions)
        runStep(ctx, StepKind::Conversion, [&] { convertStep(ctx, target, conversion); });
    if (plan.translateFromCompact) {
        runStep(ctx, StepKind::Translation, [&] {
            translateIntoFamilyStep(ctx, target, DeviceVariant::Hd300);
            translateIntoFamilyStep(ctx, target, DeviceVariant::Hd400);
        });
    }
    if (anyKind(plan.editKinds))
        runStep(ctx, StepKind::Edit, [&] { editStep(ctx, target); });
}

// The steps the plan has: a step it does not have is not in the status, whatever it touched
// (a translation step can copy sources it does not translate).
void keepPlannedSteps(const RunPlan &plan, RunTally &tally)
{
    const bool converts = plan.target && std::any_of(plan.conversions.begin(), plan.conversions.end(),
                                                     [](const Conversion &c) { return anyKind(c.kinds); });
    const bool translates = plan.target ? plan.translateFromCompact : plan.translateToHd300 || plan.translateToHd400;
    if (!converts)
        tally.converted.reset();
    if (!translates)
        tally.translated.reset();
    if (!plan.target || !anyKind(plan.editKinds))
        tally.edited.reset();
}

QJsonObject countsOf(const RunTally &tally)
{
    QJsonObject o;
    if (tally.converted)
        o.insert(QStringLiteral("converted"), *tally.converted);
    if (tally.translated) {
        o.insert(QStringLiteral("translated"), *tally.translated);
        o.insert(QStringLiteral("outputs"), tally.outputs);
    }
    if (tally.edited)
        o.insert(QStringLiteral("edited"), *tally.edited);
    if (tally.upToDate > 0)
        o.insert(QStringLiteral("upToDate"), tally.upToDate);
    return o;
}

} // namespace

RunReport execute(const RunPlan &plan, const QString &directory, const RunOptions &options);

namespace {

RunReport executeIn(const RunPlan &plan, const QString &directory, const RunOptions &options, bool checkWritable);

// A directory the user may not write in: no file of it can be changed, nor backup/ or the journal
// made. The Run says so once, and lists each file it would have changed once (what a dry run
// finds), or the directory when it would have changed none.
RunReport unwritableDirectory(const RunPlan &plan, const QString &directory, const RunOptions &options,
                              const QString &reason)
{
    RunPlan dry = plan;
    dry.dryRun = true;
    dry.backup = {}; // the copies fail for the same reason: each file is told once
    if (dry.setlistWork)
        dry.setlistWork->backup = false;
    RunOptions quiet = options;
    quiet.progress = {};
    quiet.keepFileLists = true;
    RunReport would = executeIn(dry, directory, quiet, false);
    if (!would.error.isEmpty()) {
        would.dryRun = plan.dryRun;
        return would; // could not even look (another Run holds the directory)
    }
    RunReport report;
    report.dryRun = plan.dryRun;
    report.filesSelected = would.filesSelected;
    const QString shown = directory.isEmpty() ? QStringLiteral(".") : directory;
    report.statusText = QStringLiteral("Cannot write in %1: %2. Nothing was changed.").arg(shown, reason);
    for (const FileOutcome &o : std::as_const(would.outcomes)) {
        if (!o.done.isEmpty() || !o.failures.isEmpty())
            report.failures << Failure{
                o.file, o.failures.isEmpty() ? QStringLiteral("not changed") : o.failures.join(QStringLiteral("; ")),
                o.file};
    }
    if (report.failures.isEmpty())
        report.failures << Failure{directory, QStringLiteral("cannot write in the directory: ") + reason};
    return report;
}

} // namespace

QString directoryProblem(const QString &directory)
{
    const QString path = directory.isEmpty() ? QStringLiteral(".") : directory;
    const platform::At where = platform::at(path);
    const Result<struct stat> st = platform::targetStatus(where);
    if (!st) {
        if (st.error().code == ENOENT || st.error().code == ENOTDIR)
            return QStringLiteral("No such directory: ") + path;
        return QStringLiteral("Cannot read directory: ") + path;
    }
    if (!S_ISDIR(st->st_mode))
        return QStringLiteral("No such directory: ") + path;
    if (!platform::mayList(where))
        return QStringLiteral("Cannot read directory: ") + path;
    return {};
}

RunReport execute(const RunPlan &plan, const QString &directory, const RunOptions &options)
{
    return executeIn(plan, directory, options, true);
}

namespace {

// `checkWritable`: a directory the user cannot write is told as such (a dry run says what the Run
// would then say).
RunReport executeIn(const RunPlan &plan, const QString &directory, const RunOptions &options, bool checkWritable)
{
    RunReport report;
    report.dryRun = plan.dryRun;
    if (const QString problem = directoryProblem(directory); !problem.isEmpty()) {
        // Nothing is listed in a directory that is missing or cannot be read: that is a failure,
        // not a Run over no files.
        report.failures << Failure{directory, problem};
        report.error = problem;
        report.statusText = problem;
        return report;
    }
    if (checkWritable) {
        if (const Result<void> writable =
                platform::mayCreateIn(platform::at(directory.isEmpty() ? QStringLiteral(".") : directory));
            !writable)
            return unwritableDirectory(plan, directory, options, writable.error().reason);
    }
    const Result<DirectoryLock> lock = DirectoryLock::acquire(directory, options.lockWaiting);
    if (!lock) {
        report.failures << Failure{directory, lock.error().reason};
        report.statusText = QStringLiteral("Not run: %1.").arg(lock.error().reason);
        report.error = report.statusText;
        return report;
    }
    journal::RunRecord header;
    header.time = QDateTime::currentDateTimeUtc();
    header.command = options.origin;
    header.options = planToJson(plan);
    journal::Recorder recorder(directory, header);
    QString backupDirectory;
    bool hadBackupDirectory = false;
    std::optional<SetlistTally> setlist;
    {
        DirectoryTransaction transaction(directory, plan.dryRun, report);
        if (!plan.dryRun)
            transaction.keepJournal(&recorder);
        transaction.keepFileLists(options.keepFileLists);
        backupDirectory = transaction.backupDirectory();
        hadBackupDirectory = fs::pathKind(backupDirectory) == fs::PathKind::Directory;
        if (!plan.dryRun)
            removeRunLeftovers(transaction, QFileInfo(backupDirectory).path(), backupDirectory);
        StepContext ctx{transaction, report, plan, options};
        if (plan.setlistWork) {
            setlist.emplace();
            runStep(ctx, StepKind::Conversion, [&] { *setlist = setlistStep(ctx, *plan.setlistWork); });
        } else if (plan.target) {
            if (isFamily(*plan.target))
                executeFamily(plan, *plan.target, ctx);
        } else {
            // Every family model's presets, the HD ProX's too: they share the record layout.
            for (DeviceVariant source : {DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop,
                                         DeviceVariant::Pro, DeviceVariant::ProX})
                runStep(ctx, StepKind::Translation, [&] { translateFromFamilyStep(ctx, source); });
        }
    } // the transaction removes what the Run prepared and did not put in place
    keepPlannedSteps(plan, report.tally);
    report.tally.dryRun = plan.dryRun;
    if (!plan.dryRun) {
        const int changed = int(recorder.placedFiles());
        QJsonObject counts = setlist ? setlistCounts(*plan.setlistWork, *setlist) : countsOf(report.tally);
        // The history says a Run kept the accounts of its translations, from its end alone.
        if (recorder.notedCount() > 0)
            counts.insert(QStringLiteral("accounts"), double(recorder.notedCount()));
        const Result<journal::RunNumber> number = recorder.finish(planSummary(plan, changed), counts);
        if (number)
            report.journalNumber = *number;
        else
            report.failures << Failure{directory, QStringLiteral("the Run's journal could not be written (undo "
                                                                 "cannot take this Run back): ") +
                                                      number.error().reason};
    }
    if (report.cancelled) {
        report.statusText = cancelledStatusText(report.filesDone);
        // A backup/ made only for the copies of the dropped batch goes with them (rmdir leaves a
        // directory that holds anything).
        if (!hadBackupDirectory)
            (void)platform::removeDirectory(platform::at(backupDirectory));
    } else {
        report.statusText = setlist ? setlistStatusText(*plan.setlistWork, *setlist, report) : statusText(report.tally);
    }
    return report;
}

} // namespace

} // namespace pm
