// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command.h"
#include "cli/console.h"
#include "fs/fileNames.h"
#include "model/nameMatch.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("patchmorph-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PATCHMORPH_VERSION));

    using namespace pm::cli;
    // From argv's bytes: QCoreApplication::arguments() decodes lossily, and a DIR or FILE whose name
    // is not valid UTF-8 must keep its bytes.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << pm::decodeFileName(argv[i]);
    if (args.size() < 2) {
        err() << usageText() << Qt::flush;
        return kExitUsage;
    }
    const QString name = args.at(1);
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        out() << usageText() << Qt::flush;
        return kExitOk;
    }
    if (name == QLatin1String("--version") || name == QLatin1String("-v")) {
        out() << "patchmorph-cli " << PATCHMORPH_VERSION << Qt::endl;
        return kExitOk;
    }
    if (const Command *command = findCommand(name))
        return runCommand(*command, args.mid(2));
    QStringList names;
    for (const Command &c : commands())
        names << c.name;
    const QStringList closest = pm::closestNames(name, names, 3);
    err() << "patchmorph-cli: unknown command '" << pm::displayName(name) << "'." << pm::didYouMean(closest) << "\n";
    // The closest commands stand in for the whole usage.
    if (closest.isEmpty())
        err() << '\n' << usageText();
    else
        err() << "Run 'patchmorph-cli --help' for the commands.\n";
    err().flush();
    return kExitUsage;
}
