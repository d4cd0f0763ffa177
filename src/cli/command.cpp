// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command.h"

#include "cli/commands/commands.h"
#include "cli/console.h"
#include "fs/fileNames.h"
#include "model/nameMatch.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

namespace pm::cli {

namespace {

// Holds the registry of commands, writes the usage and help texts from it, and parses and runs one
// command. A command's option list feeds both helpText and the Qt parser inside CommandLine, so
// one entry changes both. runCommand builds a CommandLine, calls parse, and answers --help or
// --version itself before it hands over to the command's run; planFromArguments goes the same way
// but ends in the command's plan. The query methods of CommandLine read what parse stored, so
// parse has to come first and succeed.
constexpr qsizetype kHelpWidth = 80;

const QString &programName()
{
    static const QString name = QStringLiteral("patchmorph-cli");
    return name;
}

// The parser's own two options, listed after the command's.
const std::vector<Option> &standardOptions()
{
    static const std::vector<Option> options{
        {QStringLiteral("help"), {}, QStringLiteral("show this help and exit")},
        {QStringLiteral("version"), {}, QStringLiteral("show the version and exit")},
    };
    return options;
}

// Gives "--backup[=N]" for a value that may be left out, "--to MODEL" for one that must follow,
// and the bare name for a flag.
QString optionUsage(const Option &o)
{
    if (o.optionalValue)
        return QStringLiteral("--%1[=%2]").arg(o.name, o.valueName);
    return o.valueName.isEmpty() ? QStringLiteral("--") + o.name
                                 : QStringLiteral("--%1 %2").arg(o.name, o.valueName);
}

// An option as a usage line shows it: by its short name where it has one.
QString usageOf(const Option &o)
{
    if (o.shortName.isEmpty())
        return optionUsage(o);
    return o.valueName.isEmpty() ? QStringLiteral("-") + o.shortName
                                 : QStringLiteral("-%1 %2").arg(o.shortName, o.valueName);
}

// The words of a usage line after "Usage: patchmorph-cli NAME".
QStringList usageWords(const Command &c)
{
    QStringList words;
    if (!c.arguments.isEmpty())
        words << c.arguments;
    // Two passes put the required options before the optional ones, whatever their order in the
    // list.
    for (const Option &o : c.options) {
        if (o.required)
            words << usageOf(o);
    }
    for (const Option &o : c.options) {
        if (o.required || !o.refusal.isEmpty())
            continue;
        // When a names b as its alternative, b is skipped here and the pair appears once, as "[--a
        // | --b]". Only one of the two may name the other: if both did, both would be skipped.
        const bool second = std::any_of(c.options.begin(), c.options.end(),
                                        [&](const Option &other) { return other.alternative == o.name; });
        if (second)
            continue; // shown with the option it excludes
        QString word = QLatin1Char('[') + usageOf(o);
        if (!o.alternative.isEmpty())
            word += QStringLiteral(" | --") + o.alternative;
        word += QLatin1Char(']');
        if (o.repeatable)
            word += QStringLiteral("...");
        words << word;
    }
    return words;
}

QString helpOptionLabel(const Option &o)
{
    // The entry in standardOptions carries no short name, so the -h that CommandLine registers is
    // written out here.
    if (o.name == QLatin1String("help"))
        return QStringLiteral("-h, --help");
    if (!o.shortName.isEmpty())
        return QStringLiteral("-%1, ").arg(o.shortName) + optionUsage(o);
    return optionUsage(o);
}

} // namespace

const std::vector<Command> &commands()
{
    // Built on the first call and kept until the program ends, so pointers from findCommand and
    // the reference a CommandLine holds stay valid.
    static const std::vector<Command> registry{
        infoCommand(),      lsCommand(),      diffCommand(), listCommand(),     convertCommand(), editCommand(),
        translateCommand(), extractCommand(), putCommand(),  assembleCommand(), undoCommand(),    historyCommand()};
    return registry;
}

// Compares the whole name, case included, and returns nullptr when no command has it.
const Command *findCommand(const QString &name)
{
    for (const Command &c : commands()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

QString usageText()
{
    QStringList heads;
    for (const Command &c : commands()) {
        QStringList words{c.name};
        if (!c.arguments.isEmpty())
            words << c.arguments;
        for (const Option &o : c.options) {
            if (o.required)
                words << usageOf(o);
        }
        heads << words.join(QLatin1Char(' '));
    }
    // The heads are collected first because the longest sets the column of the summaries: with a
    // longest head of 20 characters, each summary starts after 2 + 20 + 2 = 24.
    qsizetype width = 0;
    for (const QString &h : heads)
        width = std::max(width, h.size());
    QString text = QStringLiteral("Usage: %1 COMMAND [OPTIONS]\n\nCommands:\n").arg(programName());
    for (std::size_t i = 0; i < commands().size(); ++i)
        text += QStringLiteral("  ") + heads.at(qsizetype(i)).leftJustified(width + 2) + commands()[i].summary +
                QLatin1Char('\n');
    text += QStringLiteral("\nRun '%1 COMMAND --help' for the options of a command.\n").arg(programName());
    return text;
}

QString helpText(const Command &c)
{
    // The usage line, wrapped under the first word after the command's name.
    const QString head = QStringLiteral("Usage: %1 %2 ").arg(programName(), c.name);
    QString text = head;
    qsizetype column = head.size();
    bool first = true;
    for (const QString &word : usageWords(c)) {
        // The 1 is the space before the word. At column 70 a word of 9 characters ends at 80 and
        // stays, one of 10 moves to the next line. The first word is not wrapped, so a very long
        // one runs over the width instead of leaving the head alone.
        if (!first && column + 1 + word.size() > kHelpWidth) {
            text += QLatin1Char('\n') + QString(head.size(), QLatin1Char(' '));
            column = head.size();
        } else if (!first) {
            text += QLatin1Char(' ');
            ++column;
        }
        text += word;
        column += word.size();
        first = false;
    }
    text += QStringLiteral("\n\n") + c.description + QStringLiteral("\n\nOptions:\n");

    std::vector<Option> all;
    std::copy_if(c.options.begin(), c.options.end(), std::back_inserter(all),
                 [](const Option &o) { return o.refusal.isEmpty(); });
    all.insert(all.end(), standardOptions().begin(), standardOptions().end());
    qsizetype width = 0;
    for (const Option &o : all)
        width = std::max(width, helpOptionLabel(o).size());
    for (const Option &o : all) {
        const QStringList lines = o.description.split(QLatin1Char('\n'));
        text += QStringLiteral("  ") + helpOptionLabel(o).leftJustified(width + 2) + lines.first() + QLatin1Char('\n');
        // Further lines start under the first: 2 of indent and a label column of width + 2 make
        // width + 4.
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QString(width + 4, QLatin1Char(' ')) + lines.at(i) + QLatin1Char('\n');
    }
    return text;
}

// The command is held by reference and must outlive this object, as those in the registry do.
CommandLine::CommandLine(const Command &command) : m_command(command), m_parser(std::make_unique<QCommandLineParser>())
{
    // By default Qt would read -to as the two short options -t and -o.
    m_parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser->setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    m_parser->addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    m_parser->addOption(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}));
    // Options with a refusal are registered too; otherwise Qt would call them unknown and parse
    // could not answer with their own message.
    for (const Option &o : command.options) {
        QStringList names{o.name};
        if (!o.shortName.isEmpty())
            names.prepend(o.shortName);
        // An option with an optional value is registered as a plain flag, since Qt would demand a
        // value for it; parse cuts the value off beforehand.
        m_parser->addOption(QCommandLineOption(names, o.description, o.optionalValue ? QString() : o.valueName));
    }
}

CommandLine::~CommandLine() = default;

namespace {

// An unknown option as it was written ("-z", "--dryrun"): the parser names it without its dashes.
QString optionAsGiven(const QStringList &arguments, const QString &name)
{
    // Compares without dashes and without "=VALUE": for the name "dryrun", the argument
    // "--dryrun=1" gives back "--dryrun". What follows a lone "--" is positional and not searched.
    for (const QString &a : arguments) {
        if (a == QLatin1String("--"))
            break;
        const QString bare = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
        if (a.startsWith(QLatin1Char('-')) && bare == name)
            return a.section(QLatin1Char('='), 0, 0);
    }
    return QStringLiteral("--") + name;
}

} // namespace

// Cuts off the attached optional values, lets Qt parse the rest, then words its failures; nullopt
// means success.
std::optional<UsageError> CommandLine::parse(const QStringList &arguments)
{
    // An optional value comes only after '=', which the parser does not know of: it sees the flag.
    QStringList given = arguments;
    // Without this a second parse would add to the values of the first.
    m_attached.clear();
    for (QString &argument : given) {
        if (argument == QLatin1String("--"))
            break;
        for (const Option &o : m_command.options) {
            if (!o.optionalValue)
                continue;
            for (const QString &dashes : {QStringLiteral("--"), QStringLiteral("-")}) {
                const QString head = dashes + o.name + QLatin1Char('=');
                if (argument.startsWith(head)) {
                    // "--backup=3" stores "3" and leaves the flag "--backup" for Qt. "--backup="
                    // stores an empty string, which value returns, while a plain "--backup" stores
                    // nothing and value gives nullopt.
                    m_attached[o.name] << argument.mid(head.size());
                    argument = QStringLiteral("--") + o.name;
                    break;
                }
            }
        }
    }
    // The parser takes the program's name first.
    if (!m_parser->parse(QStringList{programName()} + given)) {
        // With no unknown option the failure is of another kind, such as a missing value, and Qt's
        // own text serves.
        const QStringList unknown = m_parser->unknownOptionNames();
        if (unknown.isEmpty())
            return UsageError{m_parser->errorText()};
        QStringList known;
        for (const Option &o : m_command.options) {
            if (o.refusal.isEmpty())
                known << QStringLiteral("--") + o.name;
        }
        for (const Option &o : standardOptions())
            known << QStringLiteral("--") + o.name;
        // Searches the arguments as typed, because the loop above may have rewritten those in the
        // copy.
        const QString asGiven = optionAsGiven(arguments, unknown.first());
        return UsageError{QStringLiteral("unknown option '%1'.").arg(displayName(asGiven)) +
                          didYouMean(closestNames(asGiven, known, 3))};
    }
    for (const Option &o : m_command.options) {
        if (!o.refusal.isEmpty() && m_parser->isSet(o.name))
            return UsageError{o.refusal};
    }
    return std::nullopt;
}

bool CommandLine::helpRequested() const
{
    return m_parser->isSet(QStringLiteral("help"));
}

bool CommandLine::versionRequested() const
{
    return m_parser->isSet(QStringLiteral("version"));
}

bool CommandLine::isSet(const QString &name) const
{
    return m_parser->isSet(name);
}

// Returns the last value given. A repeat sets the error but still returns a value, so the caller
// has to look at the message. Nothing is written otherwise, so one UsageError can serve several
// calls in a row.
std::optional<QString> CommandLine::value(const QString &name, UsageError &error) const
{
    const QStringList v = m_attached.contains(name) ? m_attached.value(name) : m_parser->values(name);
    if (v.isEmpty())
        return std::nullopt;
    if (v.size() > 1)
        error.message = QStringLiteral("--%1 given more than once").arg(name);
    return v.last();
}

// Asks the parser alone: values attached to an optional-value option are not among these and come
// from value.
QStringList CommandLine::values(const QString &name) const
{
    return m_parser->values(name);
}

QStringList CommandLine::positionalArguments() const
{
    return m_parser->positionalArguments();
}

int runCommand(const Command &command, const QStringList &arguments)
{
    CommandLine line(command);
    // Parsing errors come before --help, so a command line with both --help and an unknown option
    // ends as a usage error.
    if (const std::optional<UsageError> error = line.parse(arguments))
        return reportUsageError(command.name, error->message);
    if (line.helpRequested()) {
        out() << helpText(command) << Qt::flush;
        return kExitOk;
    }
    if (line.versionRequested()) {
        out() << programName() << ' ' << command.name << ' ' << QCoreApplication::applicationVersion() << Qt::endl;
        return kExitOk;
    }
    // Called without a check, so each registry entry has to set run, while plan may be empty.
    return command.run(line);
}

PlanOutcome planFromArguments(const QStringList &arguments)
{
    const Command *command = arguments.isEmpty() ? nullptr : findCommand(arguments.first());
    if (!command || !command->plan)
        return UsageError{QStringLiteral("not a command that carries out a Run")};
    CommandLine line(*command);
    // The first argument is the command's name, which parse does not expect.
    if (std::optional<UsageError> error = line.parse(arguments.mid(1)))
        return *error;
    if (line.helpRequested() || line.versionRequested())
        return UsageError{QStringLiteral("--help and --version carry out no Run")};
    return command->plan(line);
}

} // namespace pm::cli
