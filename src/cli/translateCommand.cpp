// `patchmorph-cli translate`: HD 300/400 presets into a family model's presets (that tab's
// translate box), or family presets into HD 300 or HD 400 presets (the HD 300 / 400 tab).

#include "cli/commands.h"
#include "cli/runCommandSupport.h"
#include "run/execute.h"

namespace pm::cli {

namespace {

// Printed as it stands for --help, so an option added in runTranslate or RunCommandLine has to be
// described here too.
const char *kTranslateUsage =
    "Usage: patchmorph-cli translate DIR --to MODEL [--no-backup] [--dry-run] [--json]\n"
    "\n"
    "  --to 500|500X|Desktop|Pro|ProX   translate the HD 300 and HD 400 presets (.h3e, .h4e)\n"
    "                                   in DIR into presets of that model\n"
    "  --to 300|400                     translate the HD 500, HD 500X, HD Desktop and HD Pro\n"
    "                                   presets in DIR into HD 300 (.h3e) or HD 400 (.h4e)\n"
    "                                   presets, one file per combination of their effects\n"
    "  --no-backup                      clear the backup boxes of all tabs\n"
    "  --dry-run                        list what would change and write nothing\n"
    "  --json                           print one JSON object instead of text\n";

} // namespace

// Parses the common options, settles the direction from the --to name, then executes the plan and
// returns the exit status of its report.
int runTranslate(const QStringList &args)
{
    RunCommandLine cl(QStringLiteral("translate"), QString::fromLatin1(kTranslateUsage));
    cl.addValueOption(QStringLiteral("to"), QStringLiteral("MODEL"));
    int exitCode = kExitUsage;
    const auto common = cl.parse(args, &exitCode);
    if (!common)
        return exitCode;

    // Built before --to is read, because both the missing and the unknown model message list these
    // names.
    QStringList valid = familyModelNames();
    valid << QStringLiteral("300") << QStringLiteral("400");
    UsageError error;
    const auto name = cl.value(QStringLiteral("to"), &error);
    // Has to come before the test for a missing name: a repeated --to sets the error and still
    // returns a value.
    if (!error.message.isEmpty())
        return cl.usageError(error.message);
    if (!name)
        return cl.usageError(QStringLiteral("--to MODEL is required; valid models: %1").arg(valid.join(QStringLiteral(", "))));

    RunPlan plan;
    // A family model means translation from HD 300/400 into that model; "300" and "400" select the
    // opposite direction.
    if (const auto model = familyModelNamed(*name)) {
        plan = planFor(*model, *common);
        plan.translateFromCompact = true;
    } else if (*name == QLatin1String("300") || *name == QLatin1String("400")) {
        // No family model is the target here, so planFor adds no default inputs, and exactly one
        // of the two flags below becomes true.
        plan = planFor(std::nullopt, *common);
        plan.translateToHd300 = *name == QLatin1String("300");
        plan.translateToHd400 = *name == QLatin1String("400");
    } else {
        return cl.usageError(unknownNameMessage(QStringLiteral("model"), *name, valid));
    }
    // planFor only sets whether backups are reported; whether the translated source files are
    // backed up is set here, from the same option.
    plan.backup.translationSources = !common->noBackup;
    return printReport(execute(plan, common->directory), *common);
}

} // namespace pm::cli
