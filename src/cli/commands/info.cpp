// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli info PATH...`: what preset, setlist and bundle files hold, as text or as JSON.
// Files are only read.

#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/descriptionWriter.h"
#include "describe/fileDescription.h"
#include "model/deviceVariant.h"
#include "run/discovery.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace pm::cli {

namespace {

// Every file directly in `directory` that the filter lists of the seven models match, as
// absolute paths ordered by name ignoring case.
QStringList modelFilesIn(const QString &directory)
{
    constexpr std::array<DeviceVariant, 7> kVariants{DeviceVariant::Hd500, DeviceVariant::Hd500X,
                                                     DeviceVariant::Desktop, DeviceVariant::Pro,
                                                     DeviceVariant::ProX, DeviceVariant::Hd300,
                                                     DeviceVariant::Hd400};
    QStringList files;
    for (DeviceVariant v : kVariants) {
        for (const QStringList &kindFiles : findFiles(directory, filterList(v)))
            files << kindFiles;
    }
    files.removeDuplicates();
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return fileNameLess(QFileInfo(a).fileName(), QFileInfo(b).fileName());
    });
    return files;
}

int runInfo(const CommandLine &line)
{
    const QString name = line.command().name;
    const QStringList paths = line.positionalArguments();
    if (paths.isEmpty())
        return reportUsageError(name, QStringLiteral("no PATH given"));
    const bool asJson = line.isSet(QStringLiteral("json"));
    const bool allRecords = line.isSet(QStringLiteral("records"));

    int status = kExitOk;
    QJsonArray files;
    const auto show = [&](const QString &path, bool summary) {
        const describe::FileDescription d = describe::describePath(path);
        if (!d.problem.isEmpty()) {
            out().flush();
            err() << "patchmorph-cli " << name << ": " << path << ": " << d.problem << Qt::endl;
            status = kExitFailures;
        }
        if (asJson) {
            files.append(descriptionJson(d));
        } else if (hasText(d)) {
            if (summary)
                writeSummaryLine(out(), d);
            else
                writeDescriptionText(out(), d);
            out() << Qt::flush;
        }
    };
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir()) {
            const QStringList found = modelFilesIn(path);
            if (found.isEmpty())
                err() << "patchmorph-cli " << name << ": " << path << ": no preset, setlist or bundle files here"
                      << Qt::endl;
            for (const QString &file : found)
                show(file, !allRecords);
        } else {
            show(path, false);
        }
    }
    if (asJson)
        out() << QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson(QJsonDocument::Indented)
              << Qt::flush;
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
