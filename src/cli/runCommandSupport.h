#pragma once
// What `convert`, `edit` and `translate` share: reading their options (names matched without
// regard to case, the valid names listed on error), the directory check, and printing a Run's
// report (text or JSON) with the exit status.

#include "model/deviceVariant.h"
#include "run/runReport.h"
#include "plan/runPlan.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace pm::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailures = 1;
inline constexpr int kExitUsage = 2;

// A usage error: the message is printed on stderr and the command exits with 2, touching nothing.
struct UsageError {
    QString message;
};

// The options every Run subcommand takes.
struct CommonOptions {
    QString directory;
    bool noBackup = false;
    bool dryRun = false;
    bool json = false;
};

class RunCommandLine {
public:
    // `command` is the subcommand's name, `usage` its help text.
    RunCommandLine(QString command, QString usage);

    // Adds an option that takes a value (`valueName` shown in errors).
    void addValueOption(const QString &name, const QString &valueName);
    void addFlag(const QString &name);

    // Parses `args` (args[0] is the program name). Returns nullopt with the exit status already
    // decided in `exitCode` for --help (0) and for usage errors (2, message printed).
    std::optional<CommonOptions> parse(const QStringList &args, int *exitCode);

    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    // The one value of an option; a second use of a single-valued option is a usage error.
    std::optional<QString> value(const QString &name, UsageError *error) const;
    QStringList values(const QString &name) const { return m_parser.values(name); }

    // Prints a usage error and returns 2.
    int usageError(const QString &message) const;

private:
    QString m_command;
    QString m_usage;
    QCommandLineParser m_parser;
};

// The five family models by their CLI names ("500", "500X", "Desktop", "Pro", "ProX").
std::optional<DeviceVariant> familyModelNamed(const QString &name);
QStringList familyModelNames();

// Position of `name` in `list`, without regard to case.
std::optional<int> positionOf(const QStringList &list, const QString &name);
// "unknown amp 'X'; valid names: a, b, c"
QString unknownNameMessage(const QString &what, const QString &name, const QStringList &valid);

// LIST of kinds: comma-separated preset, bundle, setlist (plurals accepted); default all three.
std::optional<std::array<bool, 3>> parseKinds(const QString &list, UsageError *error);

// The plan every Run subcommand starts from: the target, its default inputs, dry run and whether
// the status reports backups (not with --no-backup); nothing to do yet.
RunPlan planFor(std::optional<DeviceVariant> target, const CommonOptions &options);

// Prints the report (stdout: the dry-run list, then the status text as the last line; stderr:
// "PATH: reason" per failure; or one JSON object on stdout) and returns the exit status.
int printReport(const RunReport &report, const CommonOptions &options);

} // namespace pm::cli
