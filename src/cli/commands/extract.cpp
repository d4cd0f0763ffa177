// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli extract FILE`: a setlist's or bundle's presets (or a bundle's setlists) as new
// files.

#include "cli/commands/commands.h"
#include "cli/commands/setlistOptions.h"
#include "cli/runOptions.h"
#include "fs/fileNames.h"

#include <QFileInfo>

namespace pm::cli {

namespace {

// Turns an extract command line into a SetlistWork and passes it to setlistRequest; extractCommand
// ties this planning step to carryOutPlan, which does the run. Each check returns a UsageError on
// the spot, so a request is built only from arguments that passed them all. The kind found from
// FILE's name steers the rest: a preset is refused, --setlists needs a bundle, and the slot list
// is parsed by the rules of that kind.
PlanOutcome extractPlan(const CommandLine &line)
{
    const QStringList positional = line.positionalArguments();
    if (positional.isEmpty())
        return UsageError{QStringLiteral("missing FILE, the setlist or bundle to extract from")};
    if (positional.size() > 1)
        return UsageError{QStringLiteral("unexpected argument '%1'").arg(displayName(positional.at(1)))};
    const QString file = absolutePath(positional.first());
    const std::optional<ExtensionMatch> match = familyFileNamed(file);
    if (!match || match->kind == FileKind::Preset)
        return UsageError{QStringLiteral("%1: not a setlist or bundle of the larger models (.h5s, .h5b, .5xs, ...)")
                              .arg(displayName(positional.first()))};

    SetlistWork work;
    work.action = SetlistWork::Action::Extract;
    work.container = file;
    work.setlists = line.isSet(QStringLiteral("setlists"));
    work.skipUnnamed = line.isSet(QStringLiteral("skip-unnamed"));
    if (work.setlists && match->kind != FileKind::Bundle)
        return UsageError{
            QStringLiteral("--setlists takes a bundle apart; %1 is a setlist").arg(displayName(positional.first()))};

    // The three value() calls share one error, tested once after the last of them, so a message
    // left there ends the plan before an unset optional could be taken for an option not given.
    UsageError error;
    const std::optional<QString> slots = line.value(QStringLiteral("slot"), error);
    const std::optional<QString> to = line.value(QStringLiteral("to"), error);
    const std::optional<QString> into = line.value(QStringLiteral("into"), error);
    if (!error.message.isEmpty())
        return error;
    if (slots && work.setlists)
        return UsageError{QStringLiteral("--slot and --setlists exclude each other")};
    if (slots) {
        // The kind is passed because a bundle's slots also name a set, as in 8:64, while a
        // setlist's do not.
        std::optional<std::vector<ops::Slot>> parsed = parseSlots(*slots, match->kind, error);
        if (!parsed)
            return error;
        work.slots = std::move(*parsed);
    }
    if (to) {
        // work.to stays unset without --to, and that is what later selects FILE's own model.
        work.to = familyModelNamed(*to);
        if (!work.to)
            return UsageError{
                unknownNameMessage(QStringLiteral("model"), *to, familyModelNames(), QStringLiteral("models"))};
    }
    // file is already absolute, so for /a/b.h5s the default directory is /a and not a path
    // relative to the current one.
    const QString directory = into ? *into : QFileInfo(file).path();
    // Read out of work before the call below moves it: inside one argument list the order of the
    // read and the move would not be fixed.
    const DeviceVariant written = work.to.value_or(match->variant);
    return setlistRequest(line, directory, std::move(work), written);
}

} // namespace

Command extractCommand()
{
    Command c;
    c.name = QStringLiteral("extract");
    c.arguments = QStringLiteral("FILE");
    c.summary = QStringLiteral("write a setlist's or bundle's presets as preset files");
    c.description = QStringLiteral(
        "Writes the presets of FILE, a setlist (64) or a bundle (512), as preset files of its\n"
        "model, or of MODEL with --to (converted as convert converts them). Each file is named\n"
        "after its preset (\"Clean Tone.h5e\", then \"Clean Tone 2.h5e\"); no file is ever replaced.\n"
        "FILE itself is only read.");
    c.options = {
        {QStringLiteral("slot"), QStringLiteral("LIST"),
         QStringLiteral("only these slots: S or S-T (1 to 64) of a setlist, SET:S or\n"
                        "SET:S-T of a bundle (e.g. 8:64), separated by commas")},
        {QStringLiteral("to"), QStringLiteral("MODEL"),
         QStringLiteral("write presets of MODEL: %1;\ndefault: FILE's model").arg(familyModelList())},
        {QStringLiteral("setlists"),
         {},
         QStringLiteral("write a bundle's eight setlists as setlist files (\"NAME Setlist 1\"...)")},
        {QStringLiteral("skip-unnamed"),
         {},
         QStringLiteral("leave out slots whose preset name is blank or \"New Tone\"")},
        {QStringLiteral("into"), QStringLiteral("DIR"),
         QStringLiteral("write the files into DIR; default: FILE's directory")},
    };
    // The shared options come after the command's own; the loop takes them by reference so that
    // each can be moved rather than copied.
    for (Option &o : setlistRunOptions(false))
        c.options.push_back(std::move(o));
    c.plan = extractPlan;
    c.run = carryOutPlan;
    return c;
}

} // namespace pm::cli
