// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli convert DIR --to MODEL`: the files of other family models in DIR become files
// of MODEL.

#include "cli/commands/commands.h"
#include "cli/commands/inputOptions.h"
#include "cli/runOptions.h"
#include "model/catalogue.h"
#include "plan/inputDefaults.h"

namespace pm::cli {

namespace {

// The input codes that stand in for inputs MODEL lacks: the options given, and for each one not
// given the first entry of its list; the model's defaults when none is given.
InputSelection fallbackInputs(DeviceVariant target, const InputCodes &codes)
{
    // The defaults are the base: a lookup below that yields nothing leaves the default of its
    // field in place.
    InputSelection input = defaultInputs(target);
    // Giving one option also moves the others off the defaults. With just --input1 given, source1
    // takes that code, while source2 and impedance take entry 0 of their lists, which need not be
    // what defaultInputs chose.
    if (!codes.any())
        return input;
    const InputFamily family = variantInfo(target).inputFamily;
    // The test is on the optional, not on the number in it, so a given code of 0 still wins over
    // the first list entry.
    if (const auto c = codes.source1 ? codes.source1 : catalogue::source1Code(family, 0))
        input.source1 = *c;
    if (const auto c = codes.source2 ? codes.source2 : catalogue::source2Code(family, 0))
        input.source2 = *c;
    if (const auto c = codes.impedance ? codes.impedance : catalogue::guitarInZByte(0))
        input.impedance = *c;
    return input;
}

// Checks the options one after another and returns at the first error, so the user sees one
// message at a time. The RunRequest is built once the names, kinds and codes have all been
// resolved.
PlanOutcome convertPlan(const CommandLine &line)
{
    const auto basics = readRunBasics(line);
    if (const auto *error = std::get_if<UsageError>(&basics))
        return *error;
    // This refers into basics, which must stay alive for the rest of the function. The error case
    // has to be ruled out first, because std::get throws when the variant holds the other type.
    const RunBasics &common = std::get<RunBasics>(basics);

    // One error object is handed to the option readers in turn. A filled message means failure, so
    // it is tested after a read and before the result is used.
    UsageError error;
    const auto targetName = line.value(QStringLiteral("to"), error);
    if (!error.message.isEmpty())
        return error;
    if (!targetName)
        return UsageError{QStringLiteral("--to MODEL is required; valid models: %1")
                              .arg(familyModelNames().join(QStringLiteral(", ")))};
    const auto target = familyModelNamed(*targetName);
    if (!target)
        return UsageError{unknownNameMessage(QStringLiteral("model"), *targetName, familyModelNames(),
                                             QStringLiteral("models"))};

    // order and fromSelected run in parallel: index i stands for the same source model in both.
    const std::array<DeviceVariant, 4> order = sourceOrder(*target);
    std::array<bool, 4> fromSelected{};
    const QStringList fromNames = line.values(QStringLiteral("from"));
    for (const QString &name : fromNames) {
        const auto source = familyModelNamed(name);
        if (!source)
            return UsageError{
                unknownNameMessage(QStringLiteral("model"), name, familyModelNames(), QStringLiteral("models"))};
        // Refused here with a message, so that naming the target cannot end in a plan with nothing
        // to convert.
        if (*source == *target)
            return UsageError{QStringLiteral("--from %1 is the target model itself").arg(name)};
        // The OR keeps what earlier names selected, and a repeated name changes nothing. If order
        // is A, B, C, D, then --from C --from A gives true, false, true, false.
        for (std::size_t i = 0; i < order.size(); ++i)
            fromSelected[i] = fromSelected[i] || order[i] == *source;
    }
    if (fromNames.isEmpty())
        fromSelected = {true, true, true, true};
    const KindSet kinds = kindsOption(line, error);
    if (!error.message.isEmpty())
        return error;
    const std::optional<InputCodes> codes = readInputCodes(line, *target, error);
    if (!codes)
        return error;

    RunRequest request{common.directory, planFor(*target, common), common.json};
    RunPlan &plan = request.plan;
    // Conversions are queued by their place in order, not by the sequence of the --from options:
    // --from C --from A still queues A before C.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (fromSelected[i])
            plan.conversions.push_back(Conversion{order[i], kinds});
    }
    plan.inputs = fallbackInputs(*target, *codes);
    // The same kinds go to the conversions and to the backup, so the kinds being converted are the
    // ones copied first. With no backup wanted, the field keeps what planFor put there.
    if (!common.noBackup)
        plan.backup.converted = kinds;
    return request;
}

} // namespace

Command convertCommand()
{
    Command c;
    c.name = QStringLiteral("convert");
    c.arguments = QStringLiteral("DIR");
    c.summary = QStringLiteral("convert files of other models into MODEL's files");
    c.description = QStringLiteral(
        "Converts the presets, bundles and setlists of the other family models in DIR into files of\n"
        "MODEL: their identification bytes are rewritten, input sources remapped where the models\n"
        "name them differently, and each file takes MODEL's extension. A copy of each file is kept\n"
        "in DIR/backup/ first.");
    // --to ends in true because convertPlan cannot do without it. The second flag of --from goes
    // with line.values there, which reads a list of names instead of one.
    c.options = {
        {QStringLiteral("to"), QStringLiteral("MODEL"),
         QStringLiteral("the model to convert into: ") + familyModelList(), true},
        {QStringLiteral("from"), QStringLiteral("MODEL"),
         QStringLiteral("a model whose files are converted (repeatable);\ndefault: the four other models"), false,
         true},
        {QStringLiteral("kinds"), QStringLiteral("LIST"),
         QStringLiteral("comma-separated preset, bundle, setlist; default: all three")},
    };
    for (Option &o : inputOptions(QStringLiteral("input 1 source written where a file's input 1 has no counterpart\n"
                                                 "on MODEL; default: the first of MODEL's list"),
                                  QStringLiteral("input 2 source likewise"), {})) {
        // A conversion keeps each preset's impedance: it is set by edit.
        if (o.name == QLatin1String("inz"))
            o.refusal = QStringLiteral(
                "--inz is not an option of convert, which keeps each preset's guitar input "
                "impedance; set it with 'patchmorph-cli edit DIR --model MODEL --inz NAME'");
        // An option with a refusal is added like the others, so its explanation travels with it in
        // the command's option list.
        c.options.push_back(std::move(o));
    }
    for (Option &o : runOutputOptions())
        c.options.push_back(std::move(o));
    // convertPlan only describes the work; carryOutPlan, which edit uses too, is the step that
    // runs.
    c.plan = convertPlan;
    c.run = carryOutPlan;
    return c;
}

} // namespace pm::cli
