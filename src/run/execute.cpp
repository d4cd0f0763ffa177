#include "run/execute.h"

#include "run/runSteps.h"
#include "run/statusText.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace pm {

namespace {

// "No such directory: PATH" or "Cannot read directory: PATH"; empty when a Run can list and enter it.
QString directoryProblem(const QString &directory)
{
    const QString path = directory.isEmpty() ? QStringLiteral(".") : directory;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QStringLiteral("No such directory: ") + path;
        return QStringLiteral("Cannot read directory: ") + path;
    }
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("No such directory: ") + path;
    if (::access(native.constData(), R_OK | X_OK) != 0)
        return QStringLiteral("Cannot read directory: ") + path;
    return {};
}

RunReport executeFamily(const RunPlan &plan, DeviceVariant target, Workspace &ws, RunReport &report,
                        const RunOptions &options)
{
    StepContext ctx{ws, report, plan, options};
    auto status = [&](const QString &text) { report.statusSteps << text; };

    for (const Conversion &conversion : plan.conversions) {
        convertStep(ctx, target, conversion);
        status(runStatusText(plan, report.convertedCount, report.modifiedCount));
    }
    if (plan.translateFromCompact) {
        translateIntoFamilyStep(ctx, target, DeviceVariant::Hd300);
        translateIntoFamilyStep(ctx, target, DeviceVariant::Hd400);
        // The HD 500, HD 500X and HD Desktop end this step with the conversion text.
        const bool translateText = target == DeviceVariant::Pro || target == DeviceVariant::ProX;
        status(translateText ? translateStatusText(plan.reportBackup, report.convertedCount)
                             : runStatusText(plan, report.convertedCount, report.modifiedCount));
    }
    if (anyKind(plan.editKinds)) {
        editStep(ctx, target);
        status(runStatusText(plan, report.convertedCount, report.modifiedCount));
    }
    return report;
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
        report.statusText = problem;
        return report;
    }
    QString lockError;
    const std::optional<DirectoryLock> lock = DirectoryLock::acquire(directory, options.lockWaiting, &lockError);
    if (!lock) {
        report.failures << Failure{directory, lockError};
        report.statusText = QStringLiteral("Not run: %1.").arg(lockError);
        return report;
    }
    Workspace ws(directory, plan.dryRun, report);
    if (plan.target) {
        if (!isFamily(*plan.target))
            return report;
        executeFamily(plan, *plan.target, ws, report, options);
    } else {
        StepContext ctx{ws, report, plan, options};
        // HD ProX presets are not among the sources.
        for (DeviceVariant source :
             {DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop, DeviceVariant::Pro})
            translateFromFamilyStep(ctx, source);
        report.statusSteps << translateStatusText(plan.reportBackup, report.convertedCount);
    }
    if (!report.statusSteps.isEmpty())
        report.statusText = report.statusSteps.last();
    return report;
}

} // namespace pm
