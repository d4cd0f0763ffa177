// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/runOptions.h"

#include "cli/console.h"
#include "cli/runReportWriter.h"
#include "fs/fileNames.h"
#include "model/nameMatch.h"
#include "plan/inputDefaults.h"
#include "process/termination.h"
#include "run/execute.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pm::cli {

namespace {

struct KindName {
    const char *singular;
    const char *plural;
};
// The order matters: parseKinds uses a row's index as the index into KindSet, so preset is 0,
// bundle 1 and setlist 2. Reordering the rows would select the wrong kinds.
constexpr std::array<KindName, 3> kKindNames{{{"preset", "presets"}, {"bundle", "bundles"}, {"setlist", "setlists"}}};

} // namespace

// Why DIR cannot be worked in; empty if it can. A directory the user may not list or enter would
// look empty to discovery, and a Run would then report success over files it never saw.
QString directoryProblem(const QString &directory)
{
    // The system calls need the name's own bytes, so the decoded name is turned back into them
    // once and used for both stat and access.
    const QByteArray native = encodeFileName(directory);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        // Saved at once, because building the message can itself change errno. ENOTDIR means that
        // a parent in the path is not a directory, as in "notes.txt/sub", which is told to the
        // user as a missing directory too.
        const int error = errno;
        return error == ENOENT || error == ENOTDIR
                   ? QStringLiteral("no such directory")
                   : QStringLiteral("cannot be reached: ") + QString::fromLocal8Bit(std::strerror(error));
    }
    if (S_ISREG(st.st_mode))
        return QStringLiteral("is a file, not a directory");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("not a directory");
    // Both rights are needed: reading lists the names, and the execute bit lets the files under
    // them be reached. With only one of them the directory would pass as a directory and still be
    // unusable.
    if (::access(native.constData(), R_OK | X_OK) != 0)
        return QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

// The first three are read into RunBasics by readRunBasics; "no-wait" is read later, by
// carryOutPlanWith, since it concerns only the lock.
std::vector<Option> runOutputOptions()
{
    return {
        {QStringLiteral("no-backup"), {}, QStringLiteral("keep no copies of the files in DIR/backup/")},
        {QStringLiteral("dry-run"), {}, QStringLiteral("list what would change and write nothing")},
        {QStringLiteral("json"), {}, QStringLiteral("print the result as one JSON object")},
        {QStringLiteral("no-wait"), {},
         QStringLiteral("fail at once when another Run is working in DIR, instead of waiting for it")},
    };
}

std::variant<RunBasics, UsageError> readRunBasics(const CommandLine &line)
{
    const QStringList positional = line.positionalArguments();
    if (positional.isEmpty())
        return UsageError{QStringLiteral("missing DIR")};
    // Only the first surplus argument is named: for "a b c" the message is about b.
    if (positional.size() > 1)
        return UsageError{QStringLiteral("unexpected argument '%1'").arg(displayName(positional.at(1)))};
    RunBasics b;
    b.directory = positional.first();
    // The two-argument arg() fills both places in one pass, so a directory whose name contains
    // "%2" is not mistaken for a placeholder.
    if (const QString problem = directoryProblem(b.directory); !problem.isEmpty())
        return UsageError{QStringLiteral("%1: %2").arg(displayName(b.directory), problem)};
    b.noBackup = line.isSet(QStringLiteral("no-backup"));
    b.dryRun = line.isSet(QStringLiteral("dry-run"));
    b.json = line.isSet(QStringLiteral("json"));
    return b;
}

std::optional<DeviceVariant> familyModelNamed(const QString &name)
{
    // The whole name must match, so "prox" finds ProX while "pro" finds Pro.
    for (DeviceVariant v : kFamilyVariants) {
        if (name.compare(QLatin1String(variantInfo(v).shortName), Qt::CaseInsensitive) == 0)
            return v;
    }
    return std::nullopt;
}

QStringList familyModelNames()
{
    QStringList names;
    for (DeviceVariant v : kFamilyVariants)
        names << QLatin1String(variantInfo(v).shortName);
    return names;
}

QString familyModelList()
{
    QStringList names = familyModelNames();
    // takeLast needs a list that is not empty, so kFamilyVariants must have at least one entry.
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

std::optional<int> positionOf(const QStringList &list, const QString &name)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (sameName(list.at(i), name))
            return int(i);
    }
    return std::nullopt;
}

QString unknownNameMessage(const QString &what, const QString &name, const QStringList &valid,
                           const QString &listArguments)
{
    // A few names are shown whole; of a long list, the closest ones stand in for it.
    constexpr qsizetype kShownWhole = 10;
    const QStringList closest = closestNames(name, valid);
    QString message = QStringLiteral("unknown %1 '%2'.").arg(what, displayName(name)) + didYouMean(closest);
    // With 12 valid names and a close match, only the suggestions appear; with 12 and nothing
    // close, all 12 are listed. Up to 10 names are listed in either case, next to any suggestions.
    if (valid.size() <= kShownWhole || closest.isEmpty())
        message += QStringLiteral(" Valid names: %1.").arg(valid.join(QStringLiteral(", ")));
    if (!listArguments.isEmpty())
        message += QStringLiteral(" (see 'patchmorph-cli list %1')").arg(listArguments);
    return message;
}

std::optional<KindSet> parseKinds(const QString &list, UsageError &error)
{
    KindSet kinds{};
    QStringList valid;
    for (const KindName &k : kKindNames)
        valid << QLatin1String(k.singular);
    // Empty parts are kept by split, so "preset,,bundle" or an empty LIST fails as an unknown
    // kind. Spaces around a name and repeated kinds do no harm: "preset, Bundles, preset" gives
    // {true, true, false}.
    for (const QString &item : list.split(QLatin1Char(','))) {
        const QString name = item.trimmed();
        bool known = false;
        for (std::size_t i = 0; i < kKindNames.size(); ++i) {
            if (name.compare(QLatin1String(kKindNames[i].singular), Qt::CaseInsensitive) == 0 ||
                name.compare(QLatin1String(kKindNames[i].plural), Qt::CaseInsensitive) == 0) {
                kinds[i] = true;
                known = true;
            }
        }
        if (!known) {
            error.message = unknownNameMessage(QStringLiteral("kind"), name, valid);
            return std::nullopt;
        }
    }
    return kinds;
}

KindSet kindsOption(const CommandLine &line, UsageError &error)
{
    const auto list = line.value(QStringLiteral("kinds"), error);
    // A message already in `error` also ends up here, so an earlier error is kept and not
    // overwritten. The kinds returned with an error are only a filler, as is the empty set after a
    // failed parse below; callers must look at error.message before using them.
    if (!list || !error.message.isEmpty())
        return {true, true, true};
    return parseKinds(*list, error).value_or(KindSet{});
}

RunPlan planFor(std::optional<DeviceVariant> target, const RunBasics &basics)
{
    RunPlan plan;
    plan.target = target;
    // Without a target, the inputs stay as RunPlan sets them by default.
    if (target)
        plan.inputs = defaultInputs(*target);
    plan.dryRun = basics.dryRun;
    return plan;
}

int carryOutPlan(const CommandLine &line)
{
    return carryOutPlanWith(line, {});
}

int carryOutPlanWith(const CommandLine &line,
                     const std::function<FileNotes(const RunRequest &, const RunReport &)> &notes)
{
    // `request` below is a reference into this variant, and the waiting callback captures it in
    // turn, so `outcome` must outlive the call to execute.
    const PlanOutcome outcome = line.command().plan(line);
    if (const auto *error = std::get_if<UsageError>(&outcome))
        return reportUsageError(line.command().name, error->message);
    const RunRequest &request = std::get<RunRequest>(outcome);
    RunOptions options;
    options.origin = line.command().name;
    options.lockWaiting.wait = !line.isSet(QStringLiteral("no-wait"));
    // Goes to standard error, so that with --json standard output holds nothing but the report.
    options.lockWaiting.started = [&request] {
        err() << "waiting for another Run on " << displayName(request.directory) << "..." << Qt::endl;
    };
    // Set up before execute starts, and polled in two places: while waiting for the lock and
    // during the Run itself. A request to stop can thus be noticed in either phase.
    catchTermination();
    options.cancelRequested = terminationRequested;
    options.lockWaiting.cancelled = terminationRequested;
    // The text tells the counts and failures; only the JSON lists every file.
    options.keepFileLists = request.json;
    const RunReport report = execute(request.plan, request.directory, options);
    // An empty function, as carryOutPlan passes, gives empty notes. The notes are made after the
    // Run because they need its report.
    const FileNotes fileNotes = notes ? notes(request, report) : FileNotes{};
    if (request.json)
        writeReportJson(out(), report, fileNotes);
    else
        writeReportText(out(), err(), report, fileNotes);
    // Checked only after the report is written, so an interrupted Run still tells what it did.
    // Both streams are flushed first, so that buffered text is out before the process ends.
    if (terminationRequested()) {
        out().flush();
        err().flush();
        endByTermination();
    }
    return report.ok() ? kExitOk : kExitFailures;
}

} // namespace pm::cli
