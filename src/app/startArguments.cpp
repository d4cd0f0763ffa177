// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startArguments.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace pm {

namespace {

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
    request.text = QStringLiteral("patchmorph: %1\nTry 'patchmorph --help' for more information.\n").arg(message);
    return request;
}

} // namespace

bool asksForTextOnly(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            return false;
        for (const char *option : {"-h", "--help", "-v", "--version"}) {
            if (std::strcmp(arg, option) == 0)
                return true;
        }
    }
    return false;
}

StartRequest readStartArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("path"), QString());
    if (!parser.parse(arguments))
        return usageError(parser.errorText());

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
    if (paths.isEmpty())
        return request;
    const QString &path = paths.first();
    if (path.isEmpty())
        return usageError(QStringLiteral("the path is empty"));
    const QFileInfo info(path);
    if (!info.exists())
        return usageError(QStringLiteral("'%1': no such file or directory").arg(path));
    request.directory = QDir::cleanPath(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    if (!info.isDir())
        request.file = QDir::cleanPath(info.absoluteFilePath());
    return request;
}

} // namespace pm
