// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli put PRESET... --into FILE --slots LIST`: presets into slots of a setlist or
// bundle, which is backed up and replaced as one file.

#include "cli/commands/commands.h"
#include "cli/commands/setlistOptions.h"
#include "cli/runOptions.h"
#include "fs/fileNames.h"

#include <QFileInfo>

namespace pm::cli {

namespace {

// Checks a put command line and packs it into a SetlistWork for setlistRequest; putCommand pairs
// this step with carryOutPlan, which does the run. FILE has to be named like a setlist or bundle
// and each PRESET like a preset. Presets and slots form two parallel lists in the order given, the
// first preset for the first slot, so neither list may be reordered alone and their lengths must
// agree.
PlanOutcome putPlan(const CommandLine &line)
{
    const QStringList positional = line.positionalArguments();
    if (positional.isEmpty())
        return UsageError{QStringLiteral("missing PRESET, the preset files to put in")};
    UsageError error;
    const std::optional<QString> into = line.value(QStringLiteral("into"), error);
    const std::optional<QString> slots = line.value(QStringLiteral("slots"), error);
    // Tested before the two checks for missing options, so that a message from value() is not
    // replaced by one saying the option is required.
    if (!error.message.isEmpty())
        return error;
    if (!into)
        return UsageError{QStringLiteral("--into FILE is required: the setlist or bundle whose slots are replaced")};
    if (!slots)
        return UsageError{QStringLiteral("--slots LIST is required: the slot each preset goes into")};
    const std::optional<ExtensionMatch> match = familyFileNamed(*into);
    if (!match || match->kind == FileKind::Preset)
        return UsageError{QStringLiteral("%1: not a setlist or bundle of the larger models").arg(displayName(*into))};

    SetlistWork work;
    work.action = SetlistWork::Action::Put;
    work.container = absolutePath(*into);
    // Needs the kind found above, because only a bundle's slots name a set.
    std::optional<std::vector<ops::Slot>> parsed = parseSlots(*slots, match->kind, error);
    if (!parsed)
        return error;
    work.slots = std::move(*parsed);
    for (const QString &p : positional) {
        const std::optional<ExtensionMatch> m = familyFileNamed(p);
        if (!m || m->kind != FileKind::Preset)
            return UsageError{QStringLiteral("%1: not a preset file of the larger models").arg(displayName(p))};
        work.parts << absolutePath(p);
    }
    // Compared after parsing, since a range counts as all its slots: 1-3 needs three presets. The
    // cast gives both sides the same signed type.
    if (work.parts.size() != qsizetype(work.slots.size()))
        return UsageError{QStringLiteral("%1 presets given for %2 slots: give one slot for each preset")
                              .arg(work.parts.size())
                              .arg(work.slots.size())};
    // Taken from work.container before work is moved into the request.
    const QString directory = QFileInfo(work.container).path();
    // The model passed on is FILE's; the presets may be of other models, and their variants are
    // not looked at here.
    return setlistRequest(line, directory, std::move(work), match->variant);
}

} // namespace

Command putCommand()
{
    Command c;
    c.name = QStringLiteral("put");
    c.arguments = QStringLiteral("PRESET...");
    c.summary = QStringLiteral("put presets into slots of a setlist or bundle");
    c.description = QStringLiteral(
        "Replaces slots of FILE, an existing setlist or bundle, with the given presets of any of\n"
        "the larger models, each converted to FILE's model; FILE's header and other slots keep their\n"
        "bytes. A copy of FILE is kept in backup/ beside it first (numbered when one is there), and\n"
        "FILE is replaced as one file.");
    // Both options carry true as their fourth field, and putPlan itself also refuses a command
    // line that lacks either.
    c.options = {
        {QStringLiteral("into"), QStringLiteral("FILE"),
         QStringLiteral("the setlist or bundle whose slots are replaced"), true},
        {QStringLiteral("slots"), QStringLiteral("LIST"),
         QStringLiteral("one slot per preset, in order: S or S-T (1 to 64) of a setlist,\n"
                        "SET:S or SET:S-T of a bundle (e.g. 8:64), separated by commas"),
         true},
    };
    // Called with true here and with false by extract, so the two commands do not share one fixed
    // set of run options.
    for (Option &o : setlistRunOptions(true))
        c.options.push_back(std::move(o));
    c.plan = putPlan;
    c.run = carryOutPlan;
    return c;
}

} // namespace pm::cli
