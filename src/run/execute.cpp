#include "run/execute.h"

#include "run/runSteps.h"
#include "run/statusText.h"

namespace pm {

namespace {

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
