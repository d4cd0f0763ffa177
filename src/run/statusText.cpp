#include "run/runner.h"

namespace pm {

QString runStatusText(DeviceVariant tab, const Selections &s, int convertedCount, int modifiedCount)
{
    const FamilyTabSelections &t = s.tab(tab);
    if (t.anyModify()) {
        const QString text = t.backup ? QStringLiteral("Done: %1 files edited. Backup created.")
                                      : QStringLiteral("Done: %1 files edited.");
        return text.arg(modifiedCount);
    }
    const QString text = t.backup ? QStringLiteral("Done: %1 files patched and renamed. Backup created.")
                                  : QStringLiteral("Done: %1 files patched and renamed.");
    return text.arg(convertedCount);
}

QString translateStatusText(bool backupTicked, int convertedCount)
{
    const QString text = backupTicked ? QStringLiteral("Done: %1 files translated. Backup created.")
                                      : QStringLiteral("Done: %1 files translated.");
    return text.arg(convertedCount);
}

} // namespace pm
