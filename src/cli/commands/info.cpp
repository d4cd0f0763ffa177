// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli info PATH...`: what preset, setlist and bundle files hold, as text or as JSON.
// Files are only read.

#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/descriptionWriter.h"
#include "describe/directoryFiles.h"
#include "describe/fileDescription.h"
#include "fs/fileNames.h"
#include "model/deviceVariant.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace pm::cli {

using describe::describeOnDisk;
using describe::modelFilesIn;
using describe::targetStatusOf;

namespace {

// Describes the paths in the order given and writes each description as soon as it is made, as
// text or as an element of one JSON array. A directory is expanded through modelFilesIn, and its
// files get one summary line each unless --records is set. The show lambda serves both cases and
// shares two variables with the function: firstFile, which places the commas, and status, which a
// problem turns into kExitFailures and nothing turns back, so later paths are still shown.
int runInfo(const CommandLine &line)
{
    const QString name = line.command().name;
    const QStringList paths = line.positionalArguments();
    if (paths.isEmpty())
        return reportUsageError(name, QStringLiteral("no PATH given"));
    const bool asJson = line.isSet(QStringLiteral("json"));
    const bool allRecords = line.isSet(QStringLiteral("records"));

    int status = kExitOk;
    // JSON is written file by file, so a directory of any size is never held as one document.
    bool firstFile = true;
    if (asJson)
        out() << "{\n    \"files\": [";
    const auto show = [&](const QString &path, bool summary) {
        const describe::FileDescription d = describeOnDisk(path);
        if (!d.problem.isEmpty()) {
            // Pending output goes out before the message, so the two streams keep their order on a
            // terminal. The problem does not end the call: JSON still gets an element for this
            // file.
            out().flush();
            err() << "patchmorph-cli " << name << ": " << displayName(path) << ": " << displayName(d.problem)
                  << Qt::endl;
            status = kExitFailures;
        }
        if (asJson) {
            // The separator is written before an element, so the last one has no comma after it.
            out() << (firstFile ? "\n" : ",\n");
            writeDescriptionJson(out(), d, 8);
            out() << Qt::flush;
            firstFile = false;
        } else if (hasText(d)) {
            if (summary)
                writeSummaryLine(out(), d);
            else
                writeDescriptionText(out(), d);
            out() << Qt::flush;
        }
    };
    for (const QString &path : paths) {
        // When the status cannot be had, the path takes the else branch and show reports what is
        // wrong with it. An empty directory gets a message too but leaves status as it is.
        if (const Result<struct stat> st = targetStatusOf(path); st && S_ISDIR(st->st_mode)) {
            const QStringList found = modelFilesIn(path);
            if (found.isEmpty())
                err() << "patchmorph-cli " << name << ": " << displayName(path)
                      << ": no preset, setlist or bundle files here"
                      << Qt::endl;
            for (const QString &file : found)
                show(file, !allRecords);
        } else {
            show(path, false);
        }
    }
    if (asJson)
        out() << (firstFile ? "]\n}\n" : "\n    ]\n}\n") << Qt::flush;
    return status;
}

} // namespace

Command infoCommand()
{
    Command c;
    c.name = QStringLiteral("info");
    c.arguments = QStringLiteral("PATH...");
    c.summary = QStringLiteral("show what preset, setlist and bundle files hold");
    c.description = QStringLiteral(
        "Shows what preset, setlist and bundle files hold: kind, model, size and, for each preset,\n"
        "its inputs and its blocks in the order of the signal chain, each with the device's name and\n"
        "whether it is on. A directory shows one line for each such file directly inside it (kind,\n"
        "model, size, record count, first record's name). Files are only read, never changed.");
    c.options = {
        {QStringLiteral("records"), {}, QStringLiteral("for a directory too, show every record of every file")},
        {QStringLiteral("json"), {}, QStringLiteral("print one JSON document instead of text, with every record")},
    };
    c.run = runInfo;
    return c;
}

} // namespace pm::cli
