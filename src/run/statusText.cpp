#include "run/statusText.h"

namespace pm {

QString runStatusText(const RunPlan &plan, int convertedCount, int modifiedCount)
{
    if (anyKind(plan.editKinds)) {
        const QString text = plan.reportBackup ? QStringLiteral("Done: %1 files edited. Backup created.")
                                               : QStringLiteral("Done: %1 files edited.");
        return text.arg(modifiedCount);
    }
    const QString text = plan.reportBackup ? QStringLiteral("Done: %1 files patched and renamed. Backup created.")
                                           : QStringLiteral("Done: %1 files patched and renamed.");
    return text.arg(convertedCount);
}

QString translateStatusText(bool reportBackup, int convertedCount)
{
    const QString text = reportBackup ? QStringLiteral("Done: %1 files translated. Backup created.")
                                      : QStringLiteral("Done: %1 files translated.");
    return text.arg(convertedCount);
}

} // namespace pm
