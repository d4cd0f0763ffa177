// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command of patchmorph-cli: its name, what it takes, its options with their descriptions, and
// what it runs. The registry holds every command; the top-level usage and each command's --help
// are written from it, so what the help says and what the parser accepts are the same list.

#include "plan/runPlan.h"

#include <QCommandLineParser>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace pm::cli {

// A usage error: the message is printed on stderr and the command exits with 2, touching nothing.
struct UsageError {
    QString message;
};

struct Option {
    QString name{};          // "to": given as --to
    QString valueName{};     // "MODEL"; empty for a flag
    QString description{};   // may hold line breaks
    bool required = false;   // shown without brackets in the usage line
    bool repeatable = false; // shown as "[--from MODEL]..."
    QString alternative{};   // a flag that excludes this one: shown as "[--a | --b]" (on the first)
    QString shortName{};     // a one-letter name it also takes: "o" for -o
    // An option people look for on this command that it does not take: not listed anywhere, and
    // when given the command ends with this usage error (which says where to find it).
    QString refusal{};
    bool optionalValue = false; // a flag that may carry its value after '=': "--backup[=N]"
};

class CommandLine;

// What a command that carries out a Run makes of its command line: the directory, the plan and
// how the report is written.
struct RunRequest {
    QString directory;
    RunPlan plan;
    bool json = false;
};
using PlanOutcome = std::variant<RunRequest, UsageError>;

struct Command {
    QString name;        // "convert"
    QString arguments;   // what follows the name: "DIR", "PATH..."
    QString summary;     // one line in the top-level usage
    QString description; // the paragraph of the command's --help
    std::vector<Option> options;
    // Runs the command on its parsed command line (neither --help nor --version) and returns the
    // exit status: 0 all handled, 1 some file failed, 2 usage error.
    std::function<int(const CommandLine &)> run;
    // For the commands that carry out a Run: the options as a plan (`run` carries it out).
    std::function<PlanOutcome(const CommandLine &)> plan;
};

// Every command, in the order the usage lists them.
const std::vector<Command> &commands();
const Command *findCommand(const QString &name);

// The top-level usage, and the --help of one command.
QString usageText();
QString helpText(const Command &command);

// The command line of one command, parsed against its options (plus --help and --version).
// Option names also take a single dash; options may follow the positional arguments.
class CommandLine {
public:
    explicit CommandLine(const Command &command);
    ~CommandLine();
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    // Parses the arguments after the command's name; the parser's message on an error.
    std::optional<UsageError> parse(const QStringList &arguments);

    const Command &command() const { return m_command; }
    bool helpRequested() const;
    bool versionRequested() const;
    bool isSet(const QString &name) const;
    // The one value of an option; a second use of it is a usage error (set in `error`).
    std::optional<QString> value(const QString &name, UsageError &error) const;
    QStringList values(const QString &name) const;
    QStringList positionalArguments() const;

private:
    const Command &m_command;
    std::unique_ptr<QCommandLineParser> m_parser;
    QHash<QString, QStringList> m_attached; // values given as --name=VALUE to optional-value options
};

// Parses `arguments` for `command` and runs it: --help and --version print and give 0, a usage
// error is reported and gives 2.
int runCommand(const Command &command, const QStringList &arguments);

// The plan that `arguments` (the command's name first) ask for, as the command would carry it
// out; a usage error for anything else, --help and --version included, and for commands that
// carry out no Run.
PlanOutcome planFromArguments(const QStringList &arguments);

} // namespace pm::cli
