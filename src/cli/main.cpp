#include "cli/commands.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

const char *kUsage =
    "Usage: patchmorph-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  info PATH... [--json]        show what preset, setlist and bundle files hold\n"
    "  convert DIR --to MODEL ...   convert files of other models into MODEL's files\n"
    "  edit DIR --model MODEL ...   edit amps, cabs, mics and inputs of MODEL's files\n"
    "  translate DIR --to MODEL ... translate between HD 300/400 and the larger models\n"
    "\n"
    "Run 'patchmorph-cli COMMAND --help' for the options of a command.\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("patchmorph-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PATCHMORPH_VERSION));

    QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 2) {
        err << kUsage;
        return 2;
    }
    const QString command = args.at(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        out << kUsage;
        return 0;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        out << "patchmorph-cli " << PATCHMORPH_VERSION << "\n";
        return 0;
    }
    // Each subcommand sees its own name as the program name, so that its parser prints
    // "patchmorph-cli convert" in its help.
    QStringList rest = args.mid(2);
    rest.prepend(args.at(0) + QLatin1Char(' ') + command);
    if (command == QLatin1String("info"))
        return pm::cli::runInfo(rest);
    if (command == QLatin1String("convert"))
        return pm::cli::runConvert(rest);
    if (command == QLatin1String("edit"))
        return pm::cli::runEdit(rest);
    if (command == QLatin1String("translate"))
        return pm::cli::runTranslate(rest);
    err << "patchmorph-cli: unknown command '" << command << "'\n\n" << kUsage;
    return 2;
}
