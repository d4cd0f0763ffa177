// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli translate DIR --to MODEL`: HD 300/400 presets into presets of a family model,
// or family presets into HD 300 or HD 400 presets (with --replace, as the HD 300 / 400 tab's
// "Modify Translation:" boxes choose).

#include "cli/commands/commands.h"
#include "cli/replaceOption.h"
#include "cli/runOptions.h"

namespace pm::cli {

namespace {

PlanOutcome translatePlan(const CommandLine &line)
{
    const auto basics = readRunBasics(line);
    if (const auto *error = std::get_if<UsageError>(&basics))
        return *error;
    const RunBasics &common = std::get<RunBasics>(basics);

    QStringList valid = familyModelNames();
    valid << QStringLiteral("300") << QStringLiteral("400");
    UsageError error;
    const auto name = line.value(QStringLiteral("to"), error);
    if (!error.message.isEmpty())
        return error;
    if (!name)
        return UsageError{
            QStringLiteral("--to MODEL is required; valid models: %1").arg(valid.join(QStringLiteral(", ")))};

    const QStringList replaceValues = line.values(QStringLiteral("replace"));
    RunRequest request{common.directory, {}, common.json};
    if (const auto model = familyModelNamed(*name)) {
        if (!replaceValues.isEmpty())
            return UsageError{QStringLiteral("--replace applies to --to 300 and --to 400 only")};
        request.plan = planFor(*model, common);
        request.plan.translateFromCompact = true;
    } else if (*name == QLatin1String("300") || *name == QLatin1String("400")) {
        request.plan = planFor(std::nullopt, common);
        request.plan.translateToHd300 = *name == QLatin1String("300");
        request.plan.translateToHd400 = *name == QLatin1String("400");
        const bool hd400 = request.plan.translateToHd400;
        auto replacements = parseReplaceOption(
            hd400 ? translate::CompactVariant::Hd400 : translate::CompactVariant::Hd300, replaceValues, error);
        if (!replacements)
            return error;
        (hd400 ? request.plan.hd400Replacements : request.plan.hd300Replacements) = std::move(*replacements);
    } else {
        return UsageError{unknownNameMessage(QStringLiteral("model"), *name, valid, QStringLiteral("models"))};
    }
    request.plan.backup.translationSources = !common.noBackup;
    return request;
}

} // namespace

Command translateCommand()
{
    Command c;
    c.name = QStringLiteral("translate");
    c.arguments = QStringLiteral("DIR");
    c.summary = QStringLiteral("translate between HD 300/400 and the larger models");
    c.description = QStringLiteral(
        "Translates presets between the HD 300 and HD 400 and the larger models. The source\n"
        "files are never changed; a copy of each is kept in DIR/backup/.");
    c.options = {
        {QStringLiteral("to"), QStringLiteral("MODEL"),
         familyModelList() +
             QStringLiteral(": the HD 300 and HD 400 presets\n"
                            "(.h3e, .h4e) in DIR become presets of that model;\n"
                        "300 or 400: the HD 500(X), HD Desktop and HD Pro(X) presets in DIR\n"
                        "become HD 300 (.h3e) or HD 400 (.h4e) presets, one file per\n"
                        "combination of their effects"),
         true},
        {QStringLiteral("replace"), QStringLiteral("EFFECT=PICK"),
         QStringLiteral("with --to 300 or 400: translate EFFECT, an effect the unit lacks (a\n"
                        "\"Modify Translation:\" box of the HD 300 / 400 tab), as PICK, an\n"
                        "effect of the unit's list, e.g. --replace \"Tube Comp=Red Comp\""),
         false, true},
    };
    for (Option &o : runOutputOptions())
        c.options.push_back(std::move(o));
    c.plan = translatePlan;
    c.run = carryOutPlan;
    return c;
}

} // namespace pm::cli
