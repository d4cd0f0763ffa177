// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/statusText.h"

#include <QStringList>

namespace pm {

namespace {

QString files(int n)
{
    // Zero takes the plural: "0 files".
    return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n);
}

} // namespace

QString statusText(const RunTally &tally)
{
    QStringList parts;
    // Tests whether the step was part of the Run, not its count: a step that handled nothing still
    // reports "0 files patched and renamed".
    if (tally.converted)
        parts << files(*tally.converted) + QStringLiteral(" patched and renamed");
    if (tally.translated)
        parts << files(*tally.translated) + QStringLiteral(" translated");
    if (tally.edited)
        parts << files(*tally.edited) + QStringLiteral(" edited");
    if (parts.isEmpty())
        return QStringLiteral("Nothing to do: no box is ticked.");
    const QString steps = parts.join(QStringLiteral(", ")) + QLatin1Char('.');
    // Returns before the backup sentence, so a dry run never claims a backup, whatever backupMade
    // says.
    if (tally.dryRun)
        return QStringLiteral("Dry run: ") + steps;
    return QStringLiteral("Done: ") + steps + (tally.backupMade ? QStringLiteral(" Backup created.") : QString());
}

QString cancelledStatusText(int filesDone)
{
    // This local hides the function files() above. With 3 done the text reads "Cancelled: 3 files
    // done; the others are unchanged."
    const QString files = filesDone == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(filesDone);
    return QStringLiteral("Cancelled: %1 done; the others are unchanged.").arg(files);
}

} // namespace pm
