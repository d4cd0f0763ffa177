// patchmorph-cli info: what preset, setlist and bundle files hold, as text or as JSON.

#include "cli/cliSupport.h"
#include "cli/commands.h"
#include "cli/fileDescription.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pm::cli {

// Shows each given file, and for a directory the files modelFilesIn finds there, by way of
// describeFile. Text goes out file by file, while JSON objects are collected and printed together
// at the end. It returns 2 when no path is given and 1 when a file had a problem; unless option
// parsing ends the run with its own status, the result is otherwise 0.
int runInfo(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows what preset, setlist and bundle files hold: kind, model, size and, for each preset, its amps,\n"
        "cabs, mics, inputs and effect blocks. A directory shows every such file directly inside it.\n"
        "Files are only read, never changed."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print one JSON document instead of text."));
    parser.addOption(json);
    parser.addPositionalArgument(QStringLiteral("path"), QStringLiteral("Files or directories to show."),
                                 QStringLiteral("PATH..."));
    if (const std::optional<int> status = parseCommandLine(parser, args))
        return *status;
    const QString name = commandName(args);
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty()) {
        printError(name, QStringLiteral("no PATH given"));
        err() << "Run '" << name << " --help' for its options." << Qt::endl;
        return 2;
    }
    const bool asJson = parser.isSet(json);

    // Once set to 1 this stays 1, but the loop goes on, so one bad file does not hide the others.
    int status = 0;
    QJsonArray files;
    const auto show = [&](const QString &path) {
        const FileDescription d = describeFile(path, [&path](qint64 maxBytes) { return readFileHead(path, maxBytes); });
        if (!d.problem.isEmpty()) {
            printError(name, QStringLiteral("%1: %2").arg(path, d.problem));
            status = 1;
        }
        if (asJson) {
            files.append(d.json);
        } else if (hasText(d.json)) {
            printDescription(out(), d.json);
            out() << Qt::flush;
        }
    };
    // A directory without matching files gets a message but leaves the status alone.
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir()) {
            const QStringList found = modelFilesIn(path);
            if (found.isEmpty())
                err() << name << ": " << path << ": no preset, setlist or bundle files here" << Qt::endl;
            for (const QString &file : found)
                show(file);
        } else {
            show(path);
        }
    }
    // Printed once after the loop so that the output is a single document; with nothing found it
    // still holds an empty "files" array.
    if (asJson)
        out() << QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson(QJsonDocument::Indented)
              << Qt::flush;
    return status;
}

} // namespace pm::cli
