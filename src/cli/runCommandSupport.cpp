/*
 * Turns the arguments of a command into a checked set of common options, offers helpers to match
 * names and build a starting plan, and prints the report at the end. A caller registers its own
 * options on a RunCommandLine, then calls parse, which stops with an exit status for help or bad
 * usage, and reads its remaining options with value. planFor carries the common options into a
 * plan, and printReport needs the same options again to choose between text and JSON. Problems
 * found by the free functions come back as messages, so the caller decides when to print them
 * through usageError.
 */
#include "cli/runCommandSupport.h"

#include "plan/inputDefaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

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
// The order matters: the position of a kind here is its index in the array parseKinds returns, so
// preset is 0, bundle 1 and setlist 2.
constexpr std::array<KindName, 3> kKindNames{{{"preset", "presets"}, {"bundle", "bundles"}, {"setlist", "setlists"}}};

// Why DIR cannot be worked in; empty if it can. A directory the user may not list or enter would
// look empty to discovery, and a Run would then report success over files it never saw.
QString directoryProblem(const QString &directory)
{
    // The system calls take the path as bytes in the file system's encoding, not as a QString.
    const QByteArray native = QFile::encodeName(directory);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        // Saved at once, because later library calls may overwrite errno before strerror gets it.
        const int err = errno;
        // ENOTDIR means that a parent in the path is a plain file, as in "song.txt/sub", so the
        // directory cannot exist either.
        return err == ENOENT || err == ENOTDIR ? QStringLiteral("no such directory")
                                               : QStringLiteral("cannot be reached: ") + QString::fromLocal8Bit(std::strerror(err));
    }
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("not a directory");
    // Listing a directory needs read permission and reaching the files in it needs execute
    // permission, so both are asked for.
    if (::access(native.constData(), R_OK | X_OK) != 0)
        return QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

} // namespace

RunCommandLine::RunCommandLine(QString command, QString usage) : m_command(std::move(command)), m_usage(std::move(usage))
{
    // With this mode "-json" is read as "--json" and not as the four short options j, s, o and n.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Lets options follow DIR, as in "DIR --dry-run".
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // Registered as a plain option so that parse can answer it with m_usage instead of the help
    // text Qt would generate.
    m_parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    addFlag(QStringLiteral("no-backup"));
    addFlag(QStringLiteral("dry-run"));
    addFlag(QStringLiteral("json"));
}

void RunCommandLine::addValueOption(const QString &name, const QString &valueName)
{
    // The description stays empty because the help shown to the user is m_usage; a new option must
    // be described there by hand.
    m_parser.addOption(QCommandLineOption(name, QString(), valueName));
}

void RunCommandLine::addFlag(const QString &name)
{
    m_parser.addOption(QCommandLineOption(name));
}

int RunCommandLine::usageError(const QString &message) const
{
    QTextStream err(stderr);
    err << "patchmorph-cli " << m_command << ": " << message << "\n"
        << "Run 'patchmorph-cli " << m_command << " --help' for its options.\n";
    return kExitUsage;
}

std::optional<CommonOptions> RunCommandLine::parse(const QStringList &args, int *exitCode)
{
    // QCommandLineParser::parse only reports a failure, whereas process would end the program
    // itself. An unknown option is therefore an error even when --help is also given.
    if (!m_parser.parse(args)) {
        *exitCode = usageError(m_parser.errorText());
        return std::nullopt;
    }
    // Tested before DIR, so that "--help" works without a directory.
    if (m_parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << m_usage;
        *exitCode = kExitOk;
        return std::nullopt;
    }
    const QStringList positional = m_parser.positionalArguments();
    if (positional.isEmpty()) {
        *exitCode = usageError(QStringLiteral("missing DIR"));
        return std::nullopt;
    }
    if (positional.size() > 1) {
        *exitCode = usageError(QStringLiteral("unexpected argument '%1'").arg(positional.at(1)));
        return std::nullopt;
    }
    CommonOptions o;
    o.directory = positional.first();
    // Checked last, once there is exactly one DIR; the plan and the Run can then start from a
    // directory that could be listed and entered at this moment.
    if (const QString problem = directoryProblem(o.directory); !problem.isEmpty()) {
        *exitCode = usageError(QStringLiteral("%1: %2").arg(o.directory, problem));
        return std::nullopt;
    }
    o.noBackup = m_parser.isSet(QStringLiteral("no-backup"));
    o.dryRun = m_parser.isSet(QStringLiteral("dry-run"));
    o.json = m_parser.isSet(QStringLiteral("json"));
    return o;
}

// A repeated option sets the error but still yields its last value, so callers must look at the
// error before they use the result. With a null `error` the last value silently wins. An option
// not given returns nullopt and leaves the error as it was.
std::optional<QString> RunCommandLine::value(const QString &name, UsageError *error) const
{
    const QStringList v = m_parser.values(name);
    if (v.isEmpty())
        return std::nullopt;
    if (v.size() > 1 && error)
        error->message = QStringLiteral("--%1 given more than once").arg(name);
    return v.last();
}

std::optional<DeviceVariant> familyModelNamed(const QString &name)
{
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

std::optional<int> positionOf(const QStringList &list, const QString &name)
{
    // The first match wins if two entries differ only in case.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return std::nullopt;
}

QString unknownNameMessage(const QString &what, const QString &name, const QStringList &valid)
{
    return QStringLiteral("unknown %1 '%2'; valid names: %3").arg(what, name, valid.join(QStringLiteral(", ")));
}

// Items are trimmed and may repeat: "presets, Bundle" gives {true, true, false}. Empty items are
// kept by the split, so an empty list or "preset,,bundle" fails with the unknown kind ''. `error`
// is written without a null check and must point to an object.
std::optional<std::array<bool, 3>> parseKinds(const QString &list, UsageError *error)
{
    std::array<bool, 3> kinds{};
    QStringList valid;
    for (const KindName &k : kKindNames)
        valid << QLatin1String(k.singular);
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
            error->message = unknownNameMessage(QStringLiteral("kind"), name, valid);
            return std::nullopt;
        }
    }
    return kinds;
}

RunPlan planFor(std::optional<DeviceVariant> target, const CommonOptions &options)
{
    RunPlan plan;
    plan.target = target;
    // Without a target the inputs stay as RunPlan itself sets them up.
    if (target)
        plan.inputs = defaultInputs(*target);
    plan.reportBackup = !options.noBackup;
    plan.dryRun = options.dryRun;
    return plan;
}

int printReport(const RunReport &report, const CommonOptions &options)
{
    QTextStream out(stdout);
    // In JSON form the failures are part of the object, and nothing goes to standard error.
    if (options.json) {
        QJsonArray failures;
        for (const Failure &f : report.failures)
            failures << QJsonObject{{QStringLiteral("path"), f.path}, {QStringLiteral("reason"), f.reason}};
        QJsonArray renamed;
        for (const Rename &r : report.renamed)
            renamed << QJsonObject{{QStringLiteral("from"), r.from}, {QStringLiteral("to"), r.to}};
        const QJsonObject o{
            {QStringLiteral("status"), report.statusText},
            {QStringLiteral("converted"), report.convertedCount},
            {QStringLiteral("modified"), report.modifiedCount},
            {QStringLiteral("failures"), failures},
            {QStringLiteral("written"), QJsonArray::fromStringList(report.written)},
            {QStringLiteral("backedUp"), QJsonArray::fromStringList(report.backedUp)},
            {QStringLiteral("renamed"), renamed},
            {QStringLiteral("dryRun"), report.dryRun},
        };
        out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else {
        if (report.dryRun) {
            for (const QString &p : report.backedUp)
                out << "would back up: " << p << "\n";
            for (const Rename &r : report.renamed)
                out << "would rename: " << r.from << " -> " << r.to << "\n";
            for (const QString &p : report.written)
                out << "would write: " << p << "\n";
        }
        out << report.statusText << "\n";
        // Pushes the status text out before the first failure is written, so that the two streams
        // appear in this order on a terminal.
        out.flush();
        QTextStream err(stderr);
        for (const Failure &f : report.failures)
            err << f.path << ": " << f.reason << "\n";
    }
    // A single failure is enough for exit status 1, in text and JSON form and in a dry run alike.
    return report.failures.isEmpty() ? kExitOk : kExitFailures;
}

} // namespace pm::cli
