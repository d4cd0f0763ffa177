// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/setlistOptions.h"

#include "cli/runOptions.h"
#include "forms/setlistPlan.h"
#include "fs/fileNames.h"
#include "run/execute.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace pm::cli {

namespace {

// Turns the text arguments of the setlist commands into what a Run needs: options, a file's
// variant, 0-based slots, an absolute path and last the RunRequest. The user's numbers start at 1
// and lose one on the way in, so "8:64" becomes set 7, slot 63. Bad input comes back as an empty
// optional or a UsageError; nothing is printed here.
constexpr int kSlots = 64;
constexpr int kSetlists = 8;

// "N" or "N-M" within 1..last, as 0-based bounds.
std::optional<std::pair<int, int>> parseRange(const QString &text, int last)
{
    // An empty text still splits into one empty string, so ends.first() exists and toInt refuses
    // it; "-3" fails the same way on its empty first half.
    const QStringList ends = text.split(QLatin1Char('-'));
    if (ends.size() > 2)
        return std::nullopt;
    bool okFirst = false;
    bool okLast = false;
    const int first = ends.first().trimmed().toInt(&okFirst);
    // A single number is its own end: "5" gives {4, 4}, "1-5" gives {0, 4}. okLast then stays
    // false, which is why the check below looks at it for two ends only.
    const int end = ends.size() == 2 ? ends.last().trimmed().toInt(&okLast) : first;
    if (!okFirst || (ends.size() == 2 && !okLast) || first < 1 || end < first || end > last)
        return std::nullopt;
    return std::pair{first - 1, end - 1};
}

} // namespace

std::vector<Option> setlistRunOptions(bool backup)
{
    std::vector<Option> options = runOutputOptions();
    if (!backup)
        std::erase_if(options, [](const Option &o) { return o.name == QLatin1String("no-backup"); });
    // These commands take no DIR: say which directory is meant.
    for (Option &o : options) {
        if (o.name == QLatin1String("no-backup"))
            o.description = QStringLiteral("keep no copy of FILE in backup/ beside it");
        else if (o.name == QLatin1String("no-wait"))
            o.description = QStringLiteral(
                "fail at once when another Run is working in the directory written,\n"
                "instead of waiting for it");
    }
    return options;
}

std::optional<ExtensionMatch> familyFileNamed(const QString &path)
{
    const std::optional<ExtensionMatch> m = matchExtension(QFileInfo(path).fileName());
    if (!m || !isFamily(m->variant))
        return std::nullopt;
    return m;
}

std::optional<std::vector<ops::Slot>> parseSlots(const QString &list, FileKind kind, UsageError &error)
{
    const bool bundle = kind == FileKind::Bundle;
    const QString form = bundle ? QStringLiteral("SET:S or SET:S-T with SET 1 to 8 and S 1 to 64, e.g. 8:64")
                                : QStringLiteral("S or S-T with S 1 to 64, e.g. 1-5");
    std::vector<ops::Slot> slots;
    QSet<int> seen;
    // An empty list still yields one empty item, which is refused, so a returned vector holds at
    // least one slot.
    for (const QString &raw : list.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        int set = 0;
        bool ok = true;
        if (colon >= 0) {
            set = item.left(colon).trimmed().toInt(&ok) - 1;
            // A failed toInt gives 0 and so set -1. With a setlist the bound is 1, so "1:" is the
            // one prefix accepted.
            ok = ok && set >= 0 && set < (bundle ? kSetlists : 1);
        } else {
            ok = !bundle;
        }
        // "2:1-2:5" as "2:1-5": a range stays within one setlist.
        QString rest = item.mid(colon + 1);
        const qsizetype dash = rest.indexOf(QLatin1Char('-'));
        if (colon >= 0 && dash >= 0 && rest.indexOf(QLatin1Char(':'), dash) >= 0) {
            const QString endSet = rest.mid(dash + 1).section(QLatin1Char(':'), 0, 0).trimmed();
            // For "2:1-2:5" endSet is "2", which matches set 1, and rest becomes "1-5"; "2:1-3:5"
            // is refused. An unreadable endSet counts as 0 and matches no valid set.
            ok = ok && endSet.toInt() - 1 == set;
            rest = rest.left(dash + 1) + rest.mid(dash + 1).section(QLatin1Char(':'), 1);
        }
        const std::optional<std::pair<int, int>> range = ok ? parseRange(rest, kSlots) : std::nullopt;
        if (!range) {
            error.message = QStringLiteral("bad slot '%1': a %2 slot is %3")
                                .arg(item, QLatin1String(bundle ? "bundle" : "setlist"), form);
            return std::nullopt;
        }
        for (int s = range->first; s <= range->second; ++s) {
            // As s stays below 64 the key is unique: 1:64 gives 63 and 2:1 gives 64. Overlaps
            // count as well, so "1-5,3" fails at "3".
            if (seen.contains(set * kSlots + s)) {
                error.message = QStringLiteral("slot '%1' given twice").arg(item);
                return std::nullopt;
            }
            seen.insert(set * kSlots + s);
            slots.push_back(ops::Slot{set, s});
        }
    }
    return slots;
}

QString absolutePath(const QString &path)
{
    // cleanPath works on the text alone: "a/../b" becomes "b" without a look at the disk.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

std::variant<RunRequest, UsageError> setlistRequest(const CommandLine &line, const QString &directory, SetlistWork work,
                                                    DeviceVariant written)
{
    if (const QString problem = directoryProblem(directory); !problem.isEmpty())
        return UsageError{displayName(problem)};
    RunRequest request;
    request.directory = directory;
    request.json = line.isSet(QStringLiteral("json"));
    // Only put replaces a file, and only it takes --no-backup.
    const bool backup = work.action == SetlistWork::Action::Put ? !line.isSet(QStringLiteral("no-backup")) : false;
    // work is moved from here, so its action has to be read before this line.
    request.plan = setlistPlan(std::move(work), written, line.isSet(QStringLiteral("dry-run")), backup);
    return request;
}

} // namespace pm::cli
