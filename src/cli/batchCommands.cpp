// `patchmorph-cli convert` and `patchmorph-cli edit`: the options as a RunPlan for MODEL, then
// its Run.

#include "cli/commands.h"
#include "cli/runCommandSupport.h"
#include "model/catalogue.h"
#include "plan/inputDefaults.h"
#include "run/execute.h"

namespace pm::cli {

namespace {

// The options listed here are registered one by one in runConvert; a change to one needs the same
// change in the other.
const char *kConvertUsage =
    "Usage: patchmorph-cli convert DIR --to MODEL [--from MODEL]... [--kinds LIST]\n"
    "                              [--input1 NAME] [--input2 NAME] [--inz NAME]\n"
    "                              [--no-backup] [--dry-run] [--json]\n"
    "\n"
    "Converts the presets, bundles and setlists of other models in DIR into files of MODEL,\n"
    "as the Run of MODEL's tab does with its conversion boxes ticked.\n"
    "\n"
    "  --to MODEL      the target: 500, 500X, Desktop, Pro or ProX\n"
    "  --from MODEL    a source model (repeatable); default the four other models\n"
    "  --kinds LIST    comma-separated preset, bundle, setlist; default all three\n"
    "  --input1 NAME   input 1 for codes the target's inputs lack (\"Change Inputs:\")\n"
    "  --input2 NAME   input 2 likewise\n"
    "  --inz NAME      guitar input impedance\n"
    "  --no-backup     clear the backup boxes of all tabs\n"
    "  --dry-run       list what would change and write nothing\n"
    "  --json          print one JSON object instead of text\n";

const char *kEditUsage =
    "Usage: patchmorph-cli edit DIR --model MODEL [--kinds LIST]\n"
    "                           [--amp1 NAME] [--cab1 NAME] [--mic1 NAME]\n"
    "                           [--amp2 NAME] [--cab2 NAME] [--mic2 NAME]\n"
    "                           [--input1 NAME] [--input2 NAME] [--inz NAME]\n"
    "                           [--amps-to-preamps | --preamps-to-amps]\n"
    "                           [--no-backup] [--dry-run] [--json]\n"
    "\n"
    "Edits every preset held by MODEL's own presets, bundles and setlists in DIR, as the Run of\n"
    "MODEL's tab does with its modify boxes ticked.\n"
    "\n"
    "  --model MODEL       500, 500X, Desktop, Pro or ProX\n"
    "  --kinds LIST        comma-separated preset, bundle, setlist; default all three\n"
    "  --amp1/--amp2 NAME  an amp or pre-amp of the amp list\n"
    "  --cab1/--cab2 NAME  a cab of the cab list, or \"No Cab\"\n"
    "  --mic1/--mic2 NAME  a mic of the mic list\n"
    "  --input1/--input2   input sources of MODEL's input family; --inz the impedance\n"
    "  --amps-to-preamps   turn every amp into its pre-amp\n"
    "  --preamps-to-amps   turn every pre-amp into its amp\n"
    "  --no-backup         clear the backup boxes of all tabs\n"
    "  --dry-run           list what would change and write nothing\n"
    "  --json              print one JSON object instead of text\n";

// Reads a required model option. The error must be empty on entry, because a message already there
// makes this return nullopt as well. An absent option and an unknown name both set the message, so
// the callers can pass it straight to usageError.
std::optional<DeviceVariant> modelOption(const RunCommandLine &cl, const QString &option, UsageError *error)
{
    const auto name = cl.value(option, error);
    if (!error->message.isEmpty())
        return std::nullopt;
    if (!name) {
        error->message = QStringLiteral("--%1 MODEL is required; valid models: %2")
                             .arg(option, familyModelNames().join(QStringLiteral(", ")));
        return std::nullopt;
    }
    const auto model = familyModelNamed(*name);
    if (!model)
        error->message = unknownNameMessage(QStringLiteral("model"), *name, familyModelNames());
    return model;
}

// Looks up the value of `option` in `list`; nullopt when the option is absent or on an error.
std::optional<int> namedPosition(const RunCommandLine &cl, const QString &option, const QString &what,
                                 const QStringList &list, UsageError *error)
{
    // A message left by an earlier call also ends the lookup here. That lets readInputOptions make
    // three calls in a row and test the error once after them.
    const auto name = cl.value(option, error);
    if (!name || !error->message.isEmpty())
        return std::nullopt;
    const auto position = positionOf(list, *name);
    if (!position)
        error->message = unknownNameMessage(what, *name, list);
    return position;
}

// Shared by convert and edit; the three names must match those that readInputOptions looks up.
void addInputOptions(RunCommandLine &cl)
{
    cl.addValueOption(QStringLiteral("input1"), QStringLiteral("NAME"));
    cl.addValueOption(QStringLiteral("input2"), QStringLiteral("NAME"));
    cl.addValueOption(QStringLiteral("inz"), QStringLiteral("NAME"));
}

// The input codes of the --input* options, each of the three at its list's first entry when not
// given; nullopt when none is given.
std::optional<InputSelection> readInputOptions(const RunCommandLine &cl, DeviceVariant model, UsageError *error)
{
    const InputFamily family = variantInfo(model).inputFamily;
    const auto in1 = namedPosition(cl, QStringLiteral("input1"), QStringLiteral("input 1 source"),
                                   catalogue::source1List(family), error);
    const auto in2 = namedPosition(cl, QStringLiteral("input2"), QStringLiteral("input 2 source"),
                                   catalogue::source2List(family), error);
    const auto inz = namedPosition(cl, QStringLiteral("inz"), QStringLiteral("guitar input impedance"),
                                   catalogue::guitarInZList(), error);
    // Returning nullopt when no option was given lets the callers tell "not asked for" from "set
    // to the first entry", and leave the plan's inputs as planFor made them.
    if (!error->message.isEmpty() || !(in1 || in2 || inz))
        return std::nullopt;
    // Each field is replaced by the code at the chosen position, or at position 0 when its option
    // is absent. With only --input2 given, source2 takes the named code while source1 and
    // impedance take the first entries of their lists. The default from defaultInputs stays only
    // where the catalogue has no code for the position.
    InputSelection input = defaultInputs(model);
    if (const auto c = catalogue::source1Code(family, in1.value_or(0)))
        input.source1 = *c;
    if (const auto c = catalogue::source2Code(family, in2.value_or(0)))
        input.source2 = *c;
    if (const auto c = catalogue::guitarInZByte(inz.value_or(0)))
        input.impedance = *c;
    return input;
}

// An absent --kinds means all three. When the list cannot be parsed the result is all false, and
// after an error in reading the option it is all true; both callers test the error before they
// execute the plan, so neither value reaches a Run.
std::array<bool, 3> kindsOption(const RunCommandLine &cl, UsageError *error)
{
    const auto list = cl.value(QStringLiteral("kinds"), error);
    if (!list || !error->message.isEmpty())
        return {true, true, true};
    return parseKinds(*list, error).value_or(std::array<bool, 3>{});
}

} // namespace

// Turns the options into a RunPlan and executes it. Each option is checked before the plan is
// built, so a usage error ends the command before execute can touch the directory.
int runConvert(const QStringList &args)
{
    RunCommandLine cl(QStringLiteral("convert"), QString::fromLatin1(kConvertUsage));
    cl.addValueOption(QStringLiteral("to"), QStringLiteral("MODEL"));
    cl.addValueOption(QStringLiteral("from"), QStringLiteral("MODEL"));
    cl.addValueOption(QStringLiteral("kinds"), QStringLiteral("LIST"));
    addInputOptions(cl);
    // Returned when parse gives no common options; parse gets its address and can put another
    // status in it.
    int exitCode = kExitUsage;
    const auto common = cl.parse(args, &exitCode);
    if (!common)
        return exitCode;

    UsageError error;
    const auto target = modelOption(cl, QStringLiteral("to"), &error);
    if (!target)
        return cl.usageError(error.message);
    // The four possible sources for this target. fromTicked runs parallel to it: fromTicked[i]
    // says whether order[i] is converted.
    const std::array<DeviceVariant, 4> order = sourceOrder(*target);
    std::array<bool, 4> fromTicked{};
    const QStringList fromNames = cl.values(QStringLiteral("from"));
    for (const QString &name : fromNames) {
        const auto source = familyModelNamed(name);
        if (!source)
            return cl.usageError(unknownNameMessage(QStringLiteral("model"), name, familyModelNames()));
        // Refused explicitly: the target is not expected in the source order, and the loop below
        // would otherwise tick nothing for it without a word.
        if (*source == *target)
            return cl.usageError(QStringLiteral("--from %1 is the target model itself").arg(name));
        // Ticks by position, so naming a model twice still gives one conversion. The order of the
        // --from options is lost here on purpose of the array: conversions later follow
        // sourceOrder.
        for (std::size_t i = 0; i < order.size(); ++i)
            fromTicked[i] = fromTicked[i] || order[i] == *source;
    }
    // Tests the names given, not the ticks: no --from at all means all four sources.
    if (fromNames.isEmpty())
        fromTicked = {true, true, true, true};
    const std::array<bool, 3> kinds = kindsOption(cl, &error);

    // The error is tested once for both --kinds and the inputs. If --kinds failed,
    // readInputOptions returns nullopt and its message is the one reported.
    const std::optional<InputSelection> inputs = readInputOptions(cl, *target, &error);
    if (!error.message.isEmpty())
        return cl.usageError(error.message);

    RunPlan plan = planFor(*target, *common);
    // One Conversion for each ticked source, all with the same kinds. For example, two --from
    // models and "--kinds preset" give two conversions limited to presets.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (fromTicked[i])
            plan.conversions.push_back(Conversion{order[i], kinds});
    }
    if (inputs)
        plan.inputs = *inputs;
    // Backups are asked for only for the kinds being converted; with --no-backup the field stays
    // as planFor set it.
    if (!common->noBackup)
        plan.backup.converted = kinds;
    return printReport(execute(plan, common->directory), *common);
}

// Works like runConvert, but fills the plan's edit values and edit kinds and adds no conversions.
// Several options are optional edits: one that is not given leaves its field in EditValues
// untouched.
int runEdit(const QStringList &args)
{
    RunCommandLine cl(QStringLiteral("edit"), QString::fromLatin1(kEditUsage));
    cl.addValueOption(QStringLiteral("model"), QStringLiteral("MODEL"));
    cl.addValueOption(QStringLiteral("kinds"), QStringLiteral("LIST"));
    // Each option's name is looked up in its list; its value is the model byte at that position.
    struct SlotOption {
        // Option name without the dashes; it is used both to register the option and to read it
        // back.
        const char *option;
        // The word for this kind of thing in the message about an unknown name.
        const char *what;
        // Function that returns the names the user may give; the position found in it is the
        // argument for byteAt, so the two must belong to the same catalogue list.
        const QStringList &(*list)();
        std::optional<std::uint8_t> (*byteAt)(int);
        std::optional<std::uint8_t> EditValues::*value; // amps and mics
        std::optional<CabChoice> EditValues::*cab;      // cabs
    };
    // Exactly one of the two member pointers is set in each row: the cab rows use the last, the
    // amp and mic rows the one before. The loop below picks its branch by testing cab, so a row
    // with neither would dereference a null member pointer.
    const std::array<SlotOption, 6> slots{{
        {"amp1", "amp", &catalogue::ampList, &catalogue::ampByte, &EditValues::amp1, nullptr},
        {"cab1", "cab", &catalogue::cabList, &catalogue::cabByte, nullptr, &EditValues::cab1},
        {"mic1", "mic", &catalogue::micList, &catalogue::micByte, &EditValues::mic1, nullptr},
        {"amp2", "amp", &catalogue::ampList, &catalogue::ampByte, &EditValues::amp2, nullptr},
        {"cab2", "cab", &catalogue::cabList, &catalogue::cabByte, nullptr, &EditValues::cab2},
        {"mic2", "mic", &catalogue::micList, &catalogue::micByte, &EditValues::mic2, nullptr},
    }};
    for (const SlotOption &o : slots)
        cl.addValueOption(QLatin1String(o.option), QStringLiteral("NAME"));
    addInputOptions(cl);
    cl.addFlag(QStringLiteral("amps-to-preamps"));
    cl.addFlag(QStringLiteral("preamps-to-amps"));
    int exitCode = kExitUsage;
    const auto common = cl.parse(args, &exitCode);
    if (!common)
        return exitCode;

    UsageError error;
    const auto model = modelOption(cl, QStringLiteral("model"), &error);
    if (!model)
        return cl.usageError(error.message);
    RunPlan plan = planFor(*model, *common);
    plan.editKinds = kindsOption(cl, &error);
    // An error from kindsOption or an earlier slot stops the loop at its next check, so the first
    // message is the one reported.
    for (const SlotOption &o : slots) {
        const auto position = namedPosition(cl, QLatin1String(o.option), QLatin1String(o.what), o.list(), &error);
        if (!error.message.isEmpty())
            break;
        // Not given: the field keeps its initial value, which differs from choosing "No Cab"
        // explicitly.
        if (!position)
            continue;
        // A cab has one more state than an amp or mic. The position kNoCabPosition becomes
        // CabChoice::none(), and other positions carry the model byte found there.
        if (o.cab) {
            plan.edit.*o.cab = *position == catalogue::kNoCabPosition ? CabChoice::none()
                                                                     : CabChoice::of(o.byteAt(*position).value_or(0));
        } else {
            plan.edit.*o.value = o.byteAt(*position);
        }
    }
    // Read only when the slots gave no error; the single test below then covers --kinds, the slots
    // and the inputs.
    std::optional<InputSelection> inputs;
    if (error.message.isEmpty())
        inputs = readInputOptions(cl, *model, &error);
    if (!error.message.isEmpty())
        return cl.usageError(error.message);
    // The selection goes both into the plan's inputs and into the edit values. One option is
    // enough to set all three edit fields: with --inz alone, source1 and source2 become the first
    // entries of their lists.
    if (inputs) {
        plan.inputs = *inputs;
        plan.edit.source1 = inputs->source1;
        plan.edit.source2 = inputs->source2;
        plan.edit.impedance = inputs->impedance;
    }
    const bool ampToPre = cl.isSet(QStringLiteral("amps-to-preamps"));
    const bool preToAmp = cl.isSet(QStringLiteral("preamps-to-amps"));
    // Must come before the choice below, which tests ampToPre first and would quietly ignore the
    // other flag if both were set.
    if (ampToPre && preToAmp)
        return cl.usageError(QStringLiteral("--amps-to-preamps and --preamps-to-amps exclude each other"));
    plan.ampDirection = ampToPre ? AmpDirection::AmpToPreAmp : preToAmp ? AmpDirection::PreAmpToAmp : AmpDirection::None;
    // Follows editKinds, so "--kinds bundle" asks for a backup of edited bundles only.
    if (!common->noBackup)
        plan.backup.edited = plan.editKinds;
    return printReport(execute(plan, common->directory), *common);
}

} // namespace pm::cli
