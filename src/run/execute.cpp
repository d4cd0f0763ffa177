#include "run/execute.h"

#include "run/runSteps.h"
#include "run/statusText.h"

#include "run/platform.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace pm {

namespace {

// "No such directory: PATH" or "Cannot read directory: PATH"; empty when a Run can list and enter it.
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

// Runs one step; a step cut short by a cancel puts nothing in place, so it counts nothing either.
template <typename Step> void runStep(StepContext &ctx, Step step)
{
    if (ctx.cancelled())
        return;
    const int converted = ctx.report.convertedCount;
    const int modified = ctx.report.modifiedCount;
    step();
    if (ctx.report.cancelled) {
        ctx.report.convertedCount = converted;
        ctx.report.modifiedCount = modified;
    }
}

void executeFamily(const RunPlan &plan, DeviceVariant target, StepContext &ctx)
{
    RunReport &report = ctx.report;
    auto status = [&](const QString &text) {
        if (!report.cancelled)
            report.statusSteps << text;
    };

    for (const Conversion &conversion : plan.conversions) {
        runStep(ctx, [&] { convertStep(ctx, target, conversion); });
        status(runStatusText(plan, report.convertedCount, report.modifiedCount));
    }
    if (plan.translateFromCompact) {
        runStep(ctx, [&] {
            translateIntoFamilyStep(ctx, target, DeviceVariant::Hd300);
            translateIntoFamilyStep(ctx, target, DeviceVariant::Hd400);
        });
        // The HD 500, HD 500X and HD Desktop end this step with the conversion text.
        const bool translateText = target == DeviceVariant::Pro || target == DeviceVariant::ProX;
        status(translateText ? translateStatusText(plan.reportBackup, report.convertedCount)
                             : runStatusText(plan, report.convertedCount, report.modifiedCount));
    }
    if (anyKind(plan.editKinds)) {
        runStep(ctx, [&] { editStep(ctx, target); });
        status(runStatusText(plan, report.convertedCount, report.modifiedCount));
    }
}

} // namespace

RunReport execute(const RunPlan &plan, const QString &directory, const RunOptions &options)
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
    const Result<DirectoryLock> lock = DirectoryLock::acquire(directory, options.lockWaiting);
    if (!lock) {
        report.failures << Failure{directory, lock.error().reason};
        report.statusText = QStringLiteral("Not run: %1.").arg(lock.error().reason);
        report.error = report.statusText;
        return report;
    }
    QString backupDirectory;
    bool hadBackupDirectory = false;
    {
        DirectoryTransaction transaction(directory, plan.dryRun, report);
        backupDirectory = transaction.backupDirectory();
        hadBackupDirectory = QFileInfo(backupDirectory).isDir();
        StepContext ctx{transaction, report, plan, options};
        if (plan.target) {
            if (isFamily(*plan.target))
                executeFamily(plan, *plan.target, ctx);
        } else {
            // HD ProX presets are not among the sources.
            for (DeviceVariant source :
                 {DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop, DeviceVariant::Pro})
                runStep(ctx, [&] { translateFromFamilyStep(ctx, source); });
            if (!report.cancelled)
                report.statusSteps << translateStatusText(plan.reportBackup, report.convertedCount);
        }
    } // the transaction removes what the Run prepared and did not put in place
    if (report.cancelled) {
        report.statusText = cancelledStatusText(report.filesDone);
        // A backup/ made only for the copies of the dropped batch goes with them (rmdir leaves a
        // directory that holds anything).
        if (!hadBackupDirectory)
            QDir().rmdir(backupDirectory);
    } else if (!report.statusSteps.isEmpty()) {
        report.statusText = report.statusSteps.last();
    }
    return report;
}

} // namespace pm
