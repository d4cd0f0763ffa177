// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli info PATH...`: what preset, setlist and bundle files hold, as text or as JSON.
// Files are only read.

#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/descriptionWriter.h"
#include "describe/fileDescription.h"
#include "model/deviceVariant.h"
#include "run/discovery.h"
#include "run/fileNames.h"
#include "run/platform.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace pm::cli {

namespace {

// Every file directly in `directory` that the filter lists of the seven models match, as
// absolute paths ordered by name ignoring case. The directory is read once.
QStringList modelFilesIn(const QString &directory)
{
    constexpr std::array<DeviceVariant, 7> kVariants{DeviceVariant::Hd500, DeviceVariant::Hd500X,
                                                     DeviceVariant::Desktop, DeviceVariant::Pro,
                                                     DeviceVariant::ProX, DeviceVariant::Hd300,
                                                     DeviceVariant::Hd400};
    const DirectoryListing listing = listingOf(directory);
    QStringList names;
    for (DeviceVariant v : kVariants) {
        for (const FileList &kindFiles : findFiles(listing, filterList(v)))
            names << kindFiles.toStringList();
    }
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), fileNameLess);
    const QString &base = listing.directory;
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    QStringList files;
    for (const QString &name : std::as_const(names))
        files << prefix + name;
    return files;
}

// What the path leads to (a link is followed: info shows what the user points at).
Result<struct stat> statusOf(const QString &path)
{
    return platform::targetStatus(platform::at(path));
}

// The head of the file at `path`, opened under the bytes of its name (so a name that is not valid
// UTF-8 is read too). Anything but a regular file is refused without being opened.
describe::FileRead readHead(const QString &path, qint64 maxBytes)
{
    describe::FileRead result;
    const platform::At where = platform::at(path);
    const Result<struct stat> st = platform::targetStatus(where);
    if (!st) {
        result.error = st.error().code == ENOENT || st.error().code == ENOTDIR
                           ? QStringLiteral("no such file or directory")
                           : QStringLiteral("cannot be read: ") + st.error().reason;
        return result;
    }
    if (!S_ISREG(st->st_mode)) {
        result.error = S_ISDIR(st->st_mode) ? QStringLiteral("is a directory") : QStringLiteral("not a regular file");
        return result;
    }
    const Result<platform::FileDescriptor> fd = platform::open(where, O_RDONLY | O_NONBLOCK);
    if (!fd) {
        result.error = QStringLiteral("cannot be read: ") + fd.error().reason;
        return result;
    }
    const Result<struct stat> opened = platform::status(*fd);
    if (!opened || !S_ISREG(opened->st_mode)) {
        result.error = QStringLiteral("not a regular file");
        return result;
    }
    result.size = static_cast<qint64>(opened->st_size);
    const qint64 wanted = std::min(result.size, std::max<qint64>(0, maxBytes));
    result.bytes.resize(static_cast<qsizetype>(wanted));
    qsizetype got = 0;
    while (got < result.bytes.size()) {
        const Result<qsizetype> n = platform::read(*fd, result.bytes.data() + got, result.bytes.size() - got);
        if (!n) {
            result.error = QStringLiteral("read failed: ") + n.error().reason;
            return result;
        }
        if (*n == 0)
            break;
        got += *n;
    }
    if (got < wanted) {
        result.error = QStringLiteral("read failed: the file got shorter while it was read");
        return result;
    }
    result.ok = true;
    return result;
}

describe::FileDescription describe(const QString &path)
{
    if (const Result<struct stat> st = statusOf(path); !st && (st.error().code == ENOENT || st.error().code == ENOTDIR)) {
        describe::FileDescription d;
        d.path = describe::absolutePathOf(path);
        d.problem = QStringLiteral("no such file or directory");
        return d;
    }
    return describe::describeFile(path, [&path](qint64 maxBytes) { return readHead(path, maxBytes); });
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
        const describe::FileDescription d = describe(path);
        if (!d.problem.isEmpty()) {
            out().flush();
            err() << "patchmorph-cli " << name << ": " << displayName(path) << ": " << displayName(d.problem)
                  << Qt::endl;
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
        if (const Result<struct stat> st = statusOf(path); st && S_ISDIR(st->st_mode)) {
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
