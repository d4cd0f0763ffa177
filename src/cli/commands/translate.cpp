// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli translate DIR --to MODEL`: HD 300/400 presets into presets of a family model,
// or family presets into HD 300 or HD 400 presets (with --replace, as the HD 300 / 400 tab's
// "Modify Translation:" boxes choose).

#include "cli/commands/commands.h"
#include "cli/replaceOption.h"
#include "cli/runOptions.h"
#include "describe/fileRead.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "run/runSteps.h"
#include "translate/translationAccount.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

namespace pm::cli {

namespace {

// Translates presets between the compact models (300, 400) and the family models, and tells what
// each translation kept. translatePlan turns the command line into a RunRequest whose plan has one
// direction set, or into a UsageError. runTranslate hands the line to carryOutPlanWith together
// with translationAccounts, which takes the request and the Run's report, reads each source preset
// again and lets addAccount collect text and JSON notes under the source's path. translateCommand
// ties these functions to the name, options and help text.
PlanOutcome translatePlan(const CommandLine &line)
{
    const auto basics = readRunBasics(line);
    if (const auto *error = std::get_if<UsageError>(&basics))
        return *error;
    // common refers into basics, so basics has to stay in place for as long as common is used.
    const RunBasics &common = std::get<RunBasics>(basics);

    QStringList valid = familyModelNames();
    valid << QStringLiteral("300") << QStringLiteral("400");
    UsageError error;
    const auto name = line.value(QStringLiteral("to"), error);
    // A bad use of --to leaves a message, while a missing --to leaves just an empty name. The
    // message is checked first so that the two are told apart.
    if (!error.message.isEmpty())
        return error;
    if (!name)
        return UsageError{
            QStringLiteral("--to MODEL is required; valid models: %1").arg(valid.join(QStringLiteral(", ")))};

    const QStringList replaceValues = line.values(QStringLiteral("replace"));
    // The plan starts empty because planFor needs the direction, which is settled below.
    RunRequest request{common.directory, {}, common.json};
    if (const auto model = familyModelNamed(*name)) {
        if (!replaceValues.isEmpty())
            return UsageError{QStringLiteral("--replace applies to --to 300 and --to 400 only")};
        request.plan = planFor(*model, common);
        // Set after planFor, as that assignment replaces the whole plan and would wipe the flag.
        request.plan.translateFromCompact = true;
    } else if (*name == QLatin1String("300") || *name == QLatin1String("400")) {
        // There is no family target in this direction; the two flags below say what to make. The
        // branch lets in just "300" and "400", so exactly one of them becomes true.
        request.plan = planFor(std::nullopt, common);
        request.plan.translateToHd300 = *name == QLatin1String("300");
        request.plan.translateToHd400 = *name == QLatin1String("400");
        const bool hd400 = request.plan.translateToHd400;
        // The picks are parsed for the chosen unit and stored in that unit's own replacements; an
        // empty result means that error holds the reason.
        auto replacements = parseReplaceOption(
            hd400 ? translate::CompactVariant::Hd400 : translate::CompactVariant::Hd300, replaceValues, error);
        if (!replacements)
            return error;
        (hd400 ? request.plan.hd400Replacements : request.plan.hd300Replacements) = std::move(*replacements);
    } else {
        return UsageError{unknownNameMessage(QStringLiteral("model"), *name, valid, QStringLiteral("models"))};
    }
    // Applies to both directions, so it waits until either branch has filled in the plan.
    request.plan.backup.translationSources = !common.noBackup;
    return request;
}

// The account of one translation of `source` into `model`, as text lines and as JSON.
void addAccount(FileNotes &notes, const QString &source, DeviceVariant model, const translate::TranslationAccount &a)
{
    const QString target = QLatin1String(variantInfo(model).displayName);
    // Looking up the source creates its entry when there is none. Lines are appended, so a source
    // accounted for twice keeps its first account.
    QStringList &lines = notes.text[source];
    lines << QStringLiteral("into the %1:").arg(target);
    for (const translate::AccountLine &l : a.lines)
        lines << QStringLiteral("  ") + translate::lineText(l);
    QJsonObject json = translate::accountJson(a);
    // accountJson has to list the outputs in the order of a.outputs, because index i below
    // addresses both.
    QJsonArray outputs = json.value(QStringLiteral("outputs")).toArray();
    const QString ext = extension(model, FileKind::Preset);
    for (std::size_t i = 0; i < a.outputs.size(); ++i) {
        const QString name = baseName(source) + a.outputs[i].suffix + ext;
        lines << QStringLiteral("  %1: %2").arg(name, translate::outputText(a.outputs[i]));
        // at() hands out a copy, so the object with its added file name must be put back with
        // replace().
        QJsonObject o = outputs.at(qsizetype(i)).toObject();
        o.insert(QStringLiteral("file"), name);
        outputs.replace(qsizetype(i), o);
    }
    // The array was a copy too; this insert puts the completed one in place of the original.
    json.insert(QStringLiteral("outputs"), outputs);
    json.insert(QStringLiteral("to"), target);
    QJsonObject &entry = notes.json[source];
    // With no "into" yet, toArray() gives an empty array, so the first account needs no case of
    // its own.
    QJsonArray into = entry.value(QStringLiteral("into")).toArray();
    into << json;
    entry.insert(QStringLiteral("into"), into);
}

// What each translation of the Run keeps, substitutes and drops, from each source's bytes (a
// translation never changes its sources).
FileNotes translationAccounts(const RunRequest &request, const RunReport &report)
{
    FileNotes notes;
    notes.jsonKey = QStringLiteral("translation");
    const RunPlan &plan = request.plan;
    QSet<QString> seen;
    for (const FileOutcome &o : report.outcomes) {
        // The report may name a file in several outcomes; the first one is enough for its account.
        if (seen.contains(o.file))
            continue;
        seen.insert(o.file);
        const std::optional<ExtensionMatch> m = matchExtension(QFileInfo(o.file).fileName());
        if (!m || m->kind != FileKind::Preset)
            continue;
        const describe::FileRead read = describe::readFileHead(o.file, layout::kRecordSize);
        // An unreadable source just goes without a note; the outcome of the Run is not touched.
        if (!read.ok)
            continue;
        if (!isFamily(m->variant)) {
            // A compact preset has an account only if the plan goes from compact to a family
            // target. In the other direction it may sit in the same directory and is passed over.
            if (!plan.translateFromCompact || !plan.target)
                continue;
            const auto variant = m->variant == DeviceVariant::Hd400 ? translate::CompactVariant::Hd400
                                                                    : translate::CompactVariant::Hd300;
            // The read asks for up to kRecordSize bytes, and a source shorter than a whole compact
            // preset is skipped rather than handed on in part.
            if (read.bytes.size() >= compact::kSize)
                addAccount(notes, o.file, *plan.target, translate::accountToRecord(read.bytes, variant));
            continue;
        }
        if (read.bytes.size() < layout::kRecordSize)
            continue;
        // The two flags are tested one by one, so a plan with both set gives the source two
        // accounts.
        if (plan.translateToHd300)
            addAccount(
                notes, o.file, DeviceVariant::Hd300,
                translate::accountToCompact(read.bytes, translate::CompactVariant::Hd300, plan.hd300Replacements));
        if (plan.translateToHd400)
            addAccount(
                notes, o.file, DeviceVariant::Hd400,
                translate::accountToCompact(read.bytes, translate::CompactVariant::Hd400, plan.hd400Replacements));
    }
    return notes;
}

int runTranslate(const CommandLine &line)
{
    return carryOutPlanWith(line, translationAccounts);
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
         familyModelList() + QStringLiteral(": the HD 300 and HD 400 presets\n"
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
    // The temporary list lives until the loop ends, so its options can be moved out instead of
    // copied.
    for (Option &o : runOutputOptions())
        c.options.push_back(std::move(o));
    c.plan = translatePlan;
    c.run = runTranslate;
    return c;
}

} // namespace pm::cli
