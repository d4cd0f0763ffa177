// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startArguments.h"

#include "model/nameMatch.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace pm {

namespace {

// The text up to the first newline does double duty: usageError cuts it off and repeats it under
// every error message. Keep the whole synopsis on that line, or the errors show only a part of it.
const char *const kHelp =
    "Usage: patchmorph [OPTION]... [DIR | FILE]\n"
    "Open the Patchmorph window, which converts, edits and translates the presets,\n"
    "bundles and setlists of the POD HD models.\n"
    "\n"
    "With DIR the window opens on that directory; with FILE, on the directory that\n"
    "holds it. Without either it opens on the working directory.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "The toolkit's own options (-platform, -display, -style, ...) are accepted too.\n"
    "patchmorph-cli does the same work from scripts; see patchmorph(1) and\n"
    "patchmorph-cli(1).\n";

StartRequest usageError(const QString &message)
{
    StartRequest request;
    request.action = StartRequest::Action::UsageError;
    // Both values go in through one arg() call, which fills the two places in a single pass. With
    // chained calls, a path such as "a%2b" inside the message would have its "%2" replaced as
    // well.
    request.text = QStringLiteral("patchmorph: %1\n%2\nTry 'patchmorph --help' for more information.\n")
                       .arg(message, QString::fromLatin1(kHelp).section(QLatin1Char('\n'), 0, 0));
    return request;
}

} // namespace

// Walks the list once by index, so that an option's separate value can be skipped along with it.
// What is not recognised stays in, for readStartArguments to report as unknown.
QStringList withoutToolkitOptions(const QStringList &arguments)
{
    // The options QGuiApplication and QApplication take out of the command line (and the X11
    // platform's), by whether a value follows.
    static const QStringList withValue{QStringLiteral("platform"),
                                       QStringLiteral("platformpluginpath"),
                                       QStringLiteral("platformtheme"),
                                       QStringLiteral("plugin"),
                                       QStringLiteral("qwindowgeometry"),
                                       QStringLiteral("geometry"),
                                       QStringLiteral("qwindowtitle"),
                                       QStringLiteral("title"),
                                       QStringLiteral("qwindowicon"),
                                       QStringLiteral("icon"),
                                       QStringLiteral("session"),
                                       QStringLiteral("display"),
                                       QStringLiteral("name"),
                                       QStringLiteral("style"),
                                       QStringLiteral("stylesheet")};
    static const QStringList flags{QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb"), QStringLiteral("sync")};
    QStringList left;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // The program name at index 0 is kept whatever it looks like, since the parser skips the
        // first entry. Words without a dash are paths.
        if (i == 0 || !arg.startsWith(QLatin1Char('-'))) {
            left << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            // The "--" itself is kept too, so that the parser still takes what follows as paths:
            // in "-- -style" the last word is a file name.
            left << arguments.mid(i);
            break;
        }
        const QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        const QString bare = name.section(QLatin1Char('='), 0, 0);
        if (withValue.contains(bare)) {
            // "-style=fusion" carries its value and goes alone; "-style fusion" takes the next
            // argument with it. As the last argument, the extra step merely ends the loop.
            if (!name.contains(QLatin1Char('=')))
                ++i; // its value
        } else if (!flags.contains(name) && bare != QLatin1String("qmljsdebugger")) {
            left << arg;
        }
    }
    return left;
}

// The first thing that settles the request wins: a parse error, then help, then version, then the
// path. With --help or --version, the path is therefore not checked at all.
StartRequest readStartArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    // The descriptions stay empty because the help printed is kHelp, not one the parser puts
    // together. A new option has to be added to both.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("path"), QString());
    // "-version" is one word, as the toolkit's own options are.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // parse() only reports failure, where process() would print a message and end the program
    // itself.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // A failure without an unknown name is another kind of mistake, such as a value given to a
        // flag ("--help=x"); the parser's own wording serves there.
        if (unknown.isEmpty())
            return usageError(parser.errorText());
        // Named as given, with the closest of the window's own options.
        QString given = QStringLiteral("--") + unknown.first();
        // The parser gives names without their dashes, so the argument is looked up again: for
        // "-foo=3" the name is "foo" and the message shows "-foo". If none matches, the two-dash
        // form stands.
        for (const QString &a : arguments.mid(1)) {
            if (a == QLatin1String("--"))
                break;
            const QString bare = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
            if (a.startsWith(QLatin1Char('-')) && bare == unknown.first()) {
                given = a.section(QLatin1Char('='), 0, 0);
                break;
            }
        }
        return usageError(QStringLiteral("unknown option '%1'.").arg(given) +
                          didYouMean(closestNames(given, {QStringLiteral("--help"), QStringLiteral("--version")})));
    }

    StartRequest request;
    if (parser.isSet(help)) {
        request.action = StartRequest::Action::PrintHelp;
        request.text = QString::fromLatin1(kHelp);
        return request;
    }
    if (parser.isSet(version)) {
        request.action = StartRequest::Action::PrintVersion;
        request.text = QStringLiteral("patchmorph %1\n").arg(QStringLiteral(PATCHMORPH_VERSION));
        return request;
    }

    const QStringList paths = parser.positionalArguments();
    if (paths.size() > 1)
        return usageError(QStringLiteral("one directory or file at most, %1 given").arg(paths.size()));
    // Still the default request: OpenWindow with an empty directory.
    if (paths.isEmpty())
        return request;
    const QString &path = paths.first();
    if (path.isEmpty())
        return usageError(QStringLiteral("the path is empty"));
    const QFileInfo info(path);
    if (!info.exists())
        return usageError(QStringLiteral("'%1': no such file or directory").arg(path));
    // For a file, absolutePath() is the directory holding it: "sets/../a.txt" given in /work
    // yields the directory /work and the file /work/a.txt.
    request.directory = QDir::cleanPath(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    if (!info.isDir())
        request.file = QDir::cleanPath(info.absoluteFilePath());
    return request;
}

} // namespace pm
