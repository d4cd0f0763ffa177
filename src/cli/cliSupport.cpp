/*
 * Gives the subcommands their shared output streams, command line handling, guarded file reading
 * and file listing. Parsing reports through the same two streams as the commands, and a returned
 * status tells the caller to stop, while nullopt tells it to go on. File reading reports failure
 * in its result and prints nothing, which leaves the wording of the line to the caller. The
 * streams are the only state kept between calls.
 */
#include "cli/cliSupport.h"

#include "model/deviceVariant.h"
#include "run/discovery.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdio>

namespace pm::cli {

// Created on first use and then shared, so all text for standard output passes through one buffer
// in order. Standard error has its own buffer; without a flush the two could appear out of order.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

void printError(const QString &command, const QString &message)
{
    err() << command << ": " << message << Qt::endl;
}

// Drops the directory part: "/usr/bin/patchmorph-cli info" becomes "patchmorph-cli info".
QString commandName(const QStringList &args)
{
    if (args.isEmpty())
        return QStringLiteral("patchmorph-cli");
    return QFileInfo(args.first()).fileName();
}

// Adds the help and version options itself, so the caller's parser must not hold options of those
// names. A parse error is reported even when --help is present, and help comes before version.
std::optional<int> parseCommandLine(QCommandLineParser &parser, const QStringList &args)
{
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QString name = commandName(args);
    if (!parser.parse(args)) {
        printError(name, parser.errorText());
        err() << "Run '" << name << " --help' for its options." << Qt::endl;
        return 2;
    }
    if (parser.isSet(help)) {
        // The parser names the executable; the usage line should name the command.
        QString text = parser.helpText();
        const QStringList appArgs = QCoreApplication::arguments();
        const QString usage = QStringLiteral("Usage: ");
        if (!appArgs.isEmpty()) {
            // Tries the executable as it was started, then its bare file name. With the first,
            // "Usage: /usr/bin/patchmorph-cli [options]" becomes "Usage: patchmorph-cli info
            // [options]". The space after the name keeps a longer name from matching by its
            // beginning; if neither form matches, the text is printed unchanged.
            for (const QString &exe : {appArgs.first(), QFileInfo(appArgs.first()).fileName()}) {
                if (!exe.isEmpty() && text.startsWith(usage + exe + QLatin1Char(' '))) {
                    text.replace(usage.size(), exe.size(), name);
                    break;
                }
            }
        }
        out() << text << Qt::flush;
        return 0;
    }
    if (parser.isSet(version)) {
        out() << name << ' ' << QCoreApplication::applicationVersion() << Qt::endl;
        return 0;
    }
    return std::nullopt;
}

FileRead readFileHead(const QString &path, qint64 maxBytes)
{
    FileRead result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = QStringLiteral("no such file or directory");
        return result;
    }
    if (!info.isFile()) {
        result.error = info.isDir() ? QStringLiteral("is a directory") : QStringLiteral("not a regular file");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot be read: %1").arg(file.errorString());
        return result;
    }
    result.size = file.size();
    result.bytes = file.read(std::max<qint64>(0, maxBytes));
    // A short read counts as a failure only against what the file could give. With maxBytes 16, a
    // 100-byte file must yield 16 bytes and a 5-byte file 5. A negative maxBytes is taken as 0. On
    // failure bytes and size stay filled, so callers must test ok.
    if (result.bytes.size() < std::min(result.size, std::max<qint64>(0, maxBytes))) {
        result.error = QStringLiteral("read failed: %1").arg(file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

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
    // The filter lists of different models can match the same file, which would then be listed
    // once for each match.
    files.removeDuplicates();
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return fileNameLess(QFileInfo(a).fileName(), QFileInfo(b).fileName());
    });
    return files;
}

QString hex32(std::uint32_t value)
{
    // The prefix is added last, so its x stays lower case and the padding counts digits only:
    // 0x7000B gives "7000B", then "0007000B".
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

} // namespace pm::cli
