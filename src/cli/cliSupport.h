#pragma once
// Small helpers the subcommands of patchmorph-cli share: the two output streams, parsing a
// command line with --help and --version, reading a file read-only, and listing the files of
// every model in a directory.

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdint>
#include <optional>

namespace pm::cli {

// Standard output and standard error (UTF-8), flushed by each print below.
QTextStream &out();
QTextStream &err();

// "patchmorph-cli info: PATH: message" style lines on standard error.
void printError(const QString &command, const QString &message);

// Parses `args` (args[0] is "patchmorph-cli COMMAND") with `parser`, which holds the command's
// options; --help and --version are added here. Returns nullopt when the command should go on,
// or the exit status to end with: 0 after --help or --version, 2 after a usage error (the error
// and a hint are printed on standard error).
std::optional<int> parseCommandLine(QCommandLineParser &parser, const QStringList &args);

// The display name of a command from args[0]: "patchmorph-cli info".
QString commandName(const QStringList &args);

struct FileRead {
    bool ok = false;
    QByteArray bytes;  // at most the bytes asked for
    qint64 size = 0;   // the whole file's size
    QString error;     // why the file could not be read
};
// Opens `path` read-only and reads at most `maxBytes` of it. Anything that is not a regular file
// (a directory, a FIFO, a device) is refused without being opened.
FileRead readFileHead(const QString &path, qint64 maxBytes);

// Every file directly in `directory` that the filter lists of the seven models match, as
// absolute paths ordered by name ignoring case.
QStringList modelFilesIn(const QString &directory);

// "0x0007000B".
QString hex32(std::uint32_t value);

} // namespace pm::cli
