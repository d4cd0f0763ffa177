// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli edit DIR --model MODEL`: set amps, cabs, mics and inputs of every preset held
// by MODEL's own files in DIR.

#include "cli/commands/commands.h"
#include "cli/commands/inputOptions.h"
#include "cli/runOptions.h"
#include "model/catalogue.h"
#include "model/deviceModels.h"
#include "model/nameMatch.h"

namespace pm::cli {

namespace {

// Each slot option's name is looked up in its list, by the window's text or the name `info` and
// `list` show; its value is the model byte at that position.
struct SlotOption {
    // Written without dashes. Its last character must be the slot number, because slotDescription
    // takes it from there.
    const char *option;
    // Used in messages, and also compared with the group of a DeviceModel, so the word has to
    // match the groups used there.
    const char *what;
    const char *list;              // the argument of `patchmorph-cli list`
    const QStringList &(*shown)(); // what `list` prints and a wrong name is matched against
    // Lookup takes two steps: named turns a name into a list position, or nothing if the name is
    // unknown, and byteAt turns that position into the byte to store.
    std::optional<int> (*named)(const QString &);
    std::optional<std::uint8_t> (*byteAt)(int);
    // A row sets exactly one of these two member pointers and leaves the other null. editPlan
    // tests cab to know which one to write through, so a row with neither would dereference a null
    // pointer.
    std::optional<std::uint8_t> EditValues::*value; // amps and mics
    std::optional<CabChoice> EditValues::*cab;      // cabs
};
// Rows for slots 1 and 2 differ only in the option name and the field they write. The order of the
// rows is the order in which the options are checked and listed.
const std::array<SlotOption, 6> kSlots{{
    {"amp1", "amp", "amps", &catalogue::ampDeviceNames, &catalogue::ampNamed, &catalogue::ampByte, &EditValues::amp1,
     nullptr},
    {"cab1", "cab", "cabs", &catalogue::cabDeviceNames, &catalogue::cabNamed, &catalogue::cabByte, nullptr,
     &EditValues::cab1},
    {"mic1", "mic", "mics", &catalogue::micList, &catalogue::micNamed, &catalogue::micByte, &EditValues::mic1, nullptr},
    {"amp2", "amp", "amps", &catalogue::ampDeviceNames, &catalogue::ampNamed, &catalogue::ampByte, &EditValues::amp2,
     nullptr},
    {"cab2", "cab", "cabs", &catalogue::cabDeviceNames, &catalogue::cabNamed, &catalogue::cabByte, nullptr,
     &EditValues::cab2},
    {"mic2", "mic", "mics", &catalogue::micList, &catalogue::micNamed, &catalogue::micByte, &EditValues::mic2, nullptr},
}};

// A name the device gives an amp or cab that the lists have no entry for ("Small Tweed").
bool isDeviceName(const QString &group, const QString &name)
{
    // Asked only after the lookup in the lists has failed, to choose the message: a name the user
    // may have seen in info deserves a better answer than "unknown".
    for (const DeviceModel &m : deviceModels()) {
        if (group == QLatin1String(m.group) && sameName(QString::fromUtf8(m.name), name))
            return true;
    }
    return false;
}

QString slotDescription(const SlotOption &o)
{
    const QString option = QLatin1String(o.option);
    // "amp2" gives "2", so the description reads "set amp 2 of every preset". This holds for slot
    // numbers of one digit.
    const QString number = option.right(1);
    const QString what = QLatin1String(o.what);
    QString text = QStringLiteral("set %1 %2 of every preset").arg(what, number);
    if (o.cab)
        text += QStringLiteral("; \"No Cab\" switches it off");
    return text + QStringLiteral("\n(names: patchmorph-cli list %1)").arg(QLatin1String(o.list));
}

// Follows the same course as convertPlan, but fills plan.edit, where an empty field means "leave
// as it is". Option errors are returned before any request is.
PlanOutcome editPlan(const CommandLine &line)
{
    const auto basics = readRunBasics(line);
    if (const auto *error = std::get_if<UsageError>(&basics))
        return *error;
    const RunBasics &common = std::get<RunBasics>(basics);

    UsageError error;
    const auto modelName = line.value(QStringLiteral("model"), error);
    if (!error.message.isEmpty())
        return error;
    if (!modelName)
        return UsageError{QStringLiteral("--model MODEL is required; valid models: %1")
                              .arg(familyModelNames().join(QStringLiteral(", ")))};
    const auto model = familyModelNamed(*modelName);
    if (!model)
        return UsageError{
            unknownNameMessage(QStringLiteral("model"), *modelName, familyModelNames(), QStringLiteral("models"))};

    RunRequest request{common.directory, planFor(*model, common), common.json};
    RunPlan &plan = request.plan;
    // Used again below for the backup, so the kinds edited are the kinds copied.
    plan.editKinds = kindsOption(line, error);
    if (!error.message.isEmpty())
        return error;
    for (const SlotOption &o : kSlots) {
        const auto name = line.value(QLatin1String(o.option), error);
        if (!error.message.isEmpty())
            return error;
        // Skipping leaves the field empty, and so each preset keeps its own value.
        if (!name)
            continue;
        const std::optional<int> position = o.named(*name);
        // This has to come before the general message below, which would call a name unknown
        // although the device has it.
        if (!position && isDeviceName(QLatin1String(o.what), *name))
            return UsageError{QStringLiteral("%1 '%2' is one info can show, but not one of those edit sets (see "
                                             "'patchmorph-cli list %3')")
                                  .arg(QLatin1String(o.what), *name, QLatin1String(o.list))};
        if (!position)
            return UsageError{unknownNameMessage(QLatin1String(o.what), *name, o.shown(), QLatin1String(o.list))};
        if (o.cab) {
            // "No Cab" is a position in the list but is stored as a choice of its own, not through
            // its byte. The other positions go through byteAt, and value_or supplies the plain
            // number that CabChoice::of takes.
            plan.edit.*o.cab = *position == catalogue::kNoCabPosition ? CabChoice::none()
                                                                     : CabChoice::of(o.byteAt(*position).value_or(0));
        } else {
            plan.edit.*o.value = o.byteAt(*position);
        }
    }
    // The names are looked up for this model, so the same text may be valid for one model and
    // refused for another.
    const std::optional<InputCodes> codes = readInputCodes(line, *model, error);
    if (!codes)
        return error;
    // Each input option changes its own field only.
    plan.edit.source1 = codes->source1;
    // A code not given stays empty here, whereas convert fills the gap from the model's lists.
    plan.edit.source2 = codes->source2;
    plan.edit.impedance = codes->impedance;
    const bool ampToPre = line.isSet(QStringLiteral("amps-to-preamps"));
    const bool preToAmp = line.isSet(QStringLiteral("preamps-to-amps"));
    if (ampToPre && preToAmp)
        return UsageError{QStringLiteral("--amps-to-preamps and --preamps-to-amps exclude each other")};
    // With both flags ruled out above, the order of these tests does not matter.
    plan.ampDirection = ampToPre ? AmpDirection::AmpToPreAmp : preToAmp ? AmpDirection::PreAmpToAmp : AmpDirection::None;
    // The amp direction is not part of plan.edit, so any() does not see it: --amps-to-preamps
    // alone is a valid edit and needs the second test.
    if (!plan.edit.any() && plan.ampDirection == AmpDirection::None)
        return UsageError{QStringLiteral("nothing to edit: give at least one of --amp1, --cab1, --mic1, --amp2, "
                                         "--cab2, --mic2, --input1, --input2, --inz, --amps-to-preamps or "
                                         "--preamps-to-amps")};
    if (!common.noBackup)
        plan.backup.edited = plan.editKinds;
    return request;
}

} // namespace

Command editCommand()
{
    Command c;
    c.name = QStringLiteral("edit");
    c.arguments = QStringLiteral("DIR");
    c.summary = QStringLiteral("edit amps, cabs, mics and inputs of MODEL's files");
    c.description = QStringLiteral(
        "Edits every preset held by MODEL's own presets, bundles and setlists in DIR: each option\n"
        "below sets one field in every preset; a field no option names keeps what each preset\n"
        "holds, and at least one option must be given. The files keep their names; a copy of each\n"
        "is kept in DIR/backup/ first.");
    c.options = {
        {QStringLiteral("model"), QStringLiteral("MODEL"),
         QStringLiteral("the model whose files are edited: ") + familyModelList(), true},
        {QStringLiteral("kinds"), QStringLiteral("LIST"),
         QStringLiteral("comma-separated preset, bundle, setlist; default: all three")},
    };
    // Built from the table that editPlan reads, so a new row gives both the option and its
    // handling.
    for (const SlotOption &o : kSlots)
        c.options.push_back({QLatin1String(o.option), QStringLiteral("NAME"), slotDescription(o)});
    // The third text describes --inz, which edit accepts; convert passes an empty one and refuses
    // the option.
    for (Option &o : inputOptions(
             QStringLiteral("set input 1 of every preset, by MODEL's names\n(names: patchmorph-cli list inputs MODEL)"),
             QStringLiteral("set input 2 of every preset likewise"),
             QStringLiteral("set the guitar input impedance of every preset\n(names: patchmorph-cli list inz)")))
        c.options.push_back(std::move(o));
    Option toPre{QStringLiteral("amps-to-preamps"), {}, QStringLiteral("turn every full amp into its pre-amp")};
    // Links the two options as a choice between them. editPlan still checks for both being given.
    toPre.alternative = QStringLiteral("preamps-to-amps");
    c.options.push_back(toPre);
    c.options.push_back({QStringLiteral("preamps-to-amps"), {}, QStringLiteral("turn every pre-amp into its full amp")});
    for (Option &o : runOutputOptions())
        c.options.push_back(std::move(o));
    // As in convert, the plan function only builds the request and carryOutPlan does the work.
    c.plan = editPlan;
    c.run = carryOutPlan;
    return c;
}

} // namespace pm::cli
