#include "run/runner.h"

#include "run/runSteps.h"

namespace pm {

RunReport runFamilyTab(DeviceVariant tab, const Selections &selections, const QString &directory, RunState &state,
                       const RunOptions &options)
{
    RunReport report;
    report.dryRun = options.dryRun;
    if (!isFamily(tab))
        return report;
    Workspace ws(directory, options.dryRun, report);
    StepContext ctx{ws, report, selections, state, options};
    const FamilyTabSelections &t = selections.tab(tab);
    auto status = [&](const QString &text) { report.statusSteps << text; };

    // Conversion of the four other models, in the tab's source order.
    const std::array<DeviceVariant, 4> sources = sourceOrder(tab);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        convertStep(ctx, tab, sources[i], t.convert[i]);
        status(runStatusText(tab, selections, report.convertedCount, report.modifiedCount));
    }

    // Translation of the HD 300 presets, then the HD 400 presets.
    if (t.translate) {
        translateIntoFamilyStep(ctx, tab, DeviceVariant::Hd300);
        translateIntoFamilyStep(ctx, tab, DeviceVariant::Hd400);
        // The HD 500, HD 500X and HD Desktop tabs end this step with the conversion text.
        const bool translateText = tab == DeviceVariant::Pro || tab == DeviceVariant::ProX;
        status(translateText ? translateStatusText(t.backup, report.convertedCount)
                             : runStatusText(tab, selections, report.convertedCount, report.modifiedCount));
    }

    // Editing of the tab's own files.
    if (t.anyModify()) {
        editStep(ctx, tab);
        status(runStatusText(tab, selections, report.convertedCount, report.modifiedCount));
    }

    report.statusText = report.statusSteps.last();
    return report;
}

RunReport run300(const Selections &selections, const QString &directory, RunState &state, const RunOptions &options)
{
    RunReport report;
    report.dryRun = options.dryRun;
    Workspace ws(directory, options.dryRun, report);
    StepContext ctx{ws, report, selections, state, options};
    // HD ProX presets are not among this tab's sources.
    for (DeviceVariant source : {DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop, DeviceVariant::Pro})
        translateFromFamilyStep(ctx, source);
    report.statusSteps << translateStatusText(selections.threeBackup, report.convertedCount);
    report.statusText = report.statusSteps.last();
    return report;
}

} // namespace pm
