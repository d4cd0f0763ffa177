// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/statusText.h"

#include <QStringList>

namespace pm {

namespace {

QString files(int n)
{
    return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n);
}

} // namespace

// Steps are said in Run order and joined by commas. With converted = 0 and upToDate = 4, just "4
// files already up to date" is said; with both 0, "0 files patched and renamed" shows that the
// step ran.
QString statusText(const RunTally &tally)
{
    // A step whose every file held its result already is told by the files up to date alone.
    const auto said = [&](const std::optional<int> &count) { return count && (*count > 0 || tally.upToDate == 0); };
    QStringList parts;
    if (said(tally.converted))
        parts << files(*tally.converted) + QStringLiteral(" patched and renamed");
    // 3 sources with 36 outputs read "3 files translated into 36 files"; 3 with 3 read "3 files
    // translated".
    if (said(tally.translated)) {
        // One output a source needs no second count.
        const bool oneEach = tally.outputs == *tally.translated || tally.outputs == 0;
        parts << files(*tally.translated) + QStringLiteral(" translated") +
                     (oneEach ? QString() : QStringLiteral(" into ") + files(tally.outputs));
    }
    if (said(tally.edited))
        parts << files(*tally.edited) + QStringLiteral(" edited");
    if (tally.upToDate > 0)
        parts << files(tally.upToDate) + QStringLiteral(" already up to date");
    // Reached only when no step's count is set: a set count of 0 either is said itself or comes
    // with files up to date.
    if (parts.isEmpty())
        return QStringLiteral("Nothing to do: no box is ticked.");
    const QString steps = parts.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (tally.dryRun)
        return QStringLiteral("Dry run: ") + steps;
    return QStringLiteral("Done: ") + steps + (tally.backupMade ? QStringLiteral(" Backup created.") : QString());
}

QString cancelledStatusText(int filesDone)
{
    // This local hides the helper of the same name, so the wording is spelled out here.
    const QString files = filesDone == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(filesDone);
    return QStringLiteral("Cancelled: %1 done; the others are unchanged.").arg(files);
}

} // namespace pm
