// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli assemble PART... --template FILE -o NEW`: a new setlist from presets, or a new
// bundle from setlists, on a template.

#include "cli/commands/commands.h"
#include "cli/commands/setlistOptions.h"
#include "cli/runOptions.h"
#include "fs/fileNames.h"
#include "ops/slots.h"

#include <QFile>
#include <QFileInfo>

namespace pm::cli {

namespace {

// The parts in the order of the names in `orderFile`, one a line: with parts given, each line names
// one of them (by its path or its file name) and every part is named; without, the lines are the
// parts, relative to the file's directory.
std::optional<QStringList> orderedParts(const QString &orderFile, const QStringList &given, UsageError &error)
{
    // Opened without text mode, so a line ending in CR LF keeps its CR, which the loop below cuts
    // off. Blank lines are skipped, but spaces around a name are kept as part of it.
    QFile file(orderFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error.message = QStringLiteral("%1: cannot be read: %2").arg(displayName(orderFile), file.errorString());
        return std::nullopt;
    }
    QStringList names;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString name = decodeFileName(raw.endsWith('\r') ? raw.chopped(1) : raw);
        if (!name.trimmed().isEmpty())
            names << name;
    }
    if (given.isEmpty()) {
        QStringList parts;
        // A line "one.h5s" in "sets/order.txt" becomes "sets/one.h5s"; for a bare "order.txt" the
        // path is "." and the part "./one.h5s".
        const QString base = QFileInfo(orderFile).path();
        for (const QString &name : names)
            parts << (QFileInfo(name).isAbsolute() ? name : base + QLatin1Char('/') + name);
        return parts;
    }
    QStringList parts;
    // Each match is taken out of this copy, so a file given once can be named only once. With
    // a/x.h5s and b/x.h5s given, two lines "x.h5s" take the one from a first, then the one from b.
    QStringList left = given;
    for (const QString &name : names) {
        const auto it = std::find_if(left.begin(), left.end(),
                                     [&](const QString &g) { return g == name || QFileInfo(g).fileName() == name; });
        if (it == left.end()) {
            error.message = QStringLiteral("%1 names '%2', which is not among the files given")
                                .arg(displayName(orderFile), displayName(name));
            return std::nullopt;
        }
        // Copied before the erase, which invalidates the iterator.
        parts << *it;
        left.erase(it);
    }
    // A given part that no line names is an error, so none is dropped silently.
    if (!left.isEmpty()) {
        error.message = QStringLiteral("%1 does not name '%2'").arg(displayName(orderFile), displayName(left.first()));
        return std::nullopt;
    }
    return parts;
}

// Checks the command line step by step and returns the first failure as a usage error. The first
// part's kind decides the kind of the new file, and the other parts, the output name and the
// template are then measured against it.
PlanOutcome assemblePlan(const CommandLine &line)
{
    // Shared by the four calls below: value writes to it only when an option is repeated, so one
    // test after them is enough.
    UsageError error;
    const std::optional<QString> templateFile = line.value(QStringLiteral("template"), error);
    const std::optional<QString> output = line.value(QStringLiteral("output"), error);
    const std::optional<QString> to = line.value(QStringLiteral("to"), error);
    const std::optional<QString> order = line.value(QStringLiteral("order"), error);
    if (!error.message.isEmpty())
        return error;
    // The required mark in the option list only shapes the usage line; parse does not enforce it,
    // so a missing option is caught here.
    if (!templateFile)
        return UsageError{
            QStringLiteral("--template FILE is required: a setlist or bundle of any of the larger models, whose header "
                           "and remaining slots the new file takes")};
    if (!output)
        return UsageError{QStringLiteral("-o NEW is required: the setlist or bundle to write")};

    QStringList given = line.positionalArguments();
    if (order) {
        std::optional<QStringList> ordered = orderedParts(*order, given, error);
        if (!ordered)
            return error;
        given = std::move(*ordered);
    }
    // Tested after --order, which can supply the parts by itself. An order file with only blank
    // lines ends here too, and given.first() below relies on the list not being empty.
    if (given.isEmpty())
        return UsageError{QStringLiteral("missing the presets (for a setlist) or setlists (for a bundle) to put in")};

    std::optional<DeviceVariant> model;
    if (to) {
        model = familyModelNamed(*to);
        if (!model)
            return UsageError{
                unknownNameMessage(QStringLiteral("model"), *to, familyModelNames(), QStringLiteral("models"))};
    }
    // The parts' kind: presets make a setlist, setlists a bundle.
    const std::optional<ExtensionMatch> first = familyFileNamed(given.first());
    // A bundle is refused as a part: only presets and setlists go into something larger.
    if (!first || first->kind == FileKind::Bundle)
        return UsageError{
            QStringLiteral("%1: not a preset or setlist file of the larger models").arg(displayName(given.first()))};
    const FileKind partKind = first->kind;
    const FileKind kind = partKind == FileKind::Preset ? FileKind::Setlist : FileKind::Bundle;
    // Only the kind has to agree; parts of different models may be mixed.
    for (const QString &p : given) {
        const std::optional<ExtensionMatch> m = familyFileNamed(p);
        if (!m || m->kind != partKind)
            return UsageError{QStringLiteral("%1: not a %2 file of the larger models, as %3 is")
                                  .arg(displayName(p), QLatin1String(kindName(partKind)), displayName(given.first()))};
    }
    // An upper limit only: with fewer parts, the slots after the last one keep the template's
    // records.
    if (given.size() > ops::partsOf(kind))
        return UsageError{QStringLiteral("%1 %2s given: a %3 holds %4")
                              .arg(given.size())
                              .arg(QLatin1String(kindName(partKind)), QLatin1String(kindName(kind)))
                              .arg(ops::partsOf(kind))};

    QString outputPath = absolutePath(*output);
    // "new.h5s" settles the model by its extension, and --to may only agree with it. "new" with
    // --to gets that model's extension, and "new" alone is refused. Past these branches model is
    // always set, which the *model in the return needs.
    if (const std::optional<ExtensionMatch> named = familyFileNamed(outputPath)) {
        if (named->kind != kind)
            return UsageError{QStringLiteral("%1 names a %2, but %3s make a %4")
                                  .arg(displayName(*output), QLatin1String(kindName(named->kind)),
                                       QLatin1String(kindName(partKind)), QLatin1String(kindName(kind)))};
        if (model && *model != named->variant)
            return UsageError{
                QStringLiteral("--to %1 and the extension of %2 name different models").arg(*to, displayName(*output))};
        model = named->variant;
    } else if (model) {
        // Added to the end, not put in place of something: a name such as "live.one" keeps its
        // ".one".
        outputPath += extension(*model, kind);
    } else {
        return UsageError{QStringLiteral("%1 has no %2 extension of the larger models (.h5s, .5xs, ... for a setlist, "
                                         ".h5b, .5xb, ... for a bundle): give one, or --to MODEL")
                              .arg(displayName(*output), QLatin1String(kindName(kind)))};
    }
    // Only the template's kind is checked against the new file's; its model may be another one.
    const std::optional<ExtensionMatch> tm = familyFileNamed(*templateFile);
    if (!tm || !ops::templateFits(tm->kind, kind))
        return UsageError{
            QStringLiteral("%1 cannot be the template of a %2: a %3 of the larger models can")
                .arg(displayName(*templateFile), QLatin1String(kindName(kind)),
                     kind == FileKind::Setlist ? QStringLiteral("setlist or bundle") : QStringLiteral("bundle"))};

    SetlistWork work;
    work.action = SetlistWork::Action::Assemble;
    // The parts go in by absolute path, in the order settled above, which is their order in the
    // new file.
    for (const QString &p : given)
        work.parts << absolutePath(p);
    work.templateFile = absolutePath(*templateFile);
    work.output = outputPath;
    work.to = model;
    // The request's directory is the one the new file goes into, wherever the parts and the
    // template lie.
    return setlistRequest(line, QFileInfo(outputPath).path(), std::move(work), *model);
}

} // namespace

Command assembleCommand()
{
    Command c;
    c.name = QStringLiteral("assemble");
    c.arguments = QStringLiteral("PART...");
    c.summary = QStringLiteral("make a setlist from presets, or a bundle from setlists");
    c.description = QStringLiteral(
        "Writes NEW, a setlist made of up to 64 preset files, or a bundle made of up to eight\n"
        "setlist files, in the order given, each converted to NEW's model (its extension's, or\n"
        "MODEL's). The header bytes come from the template, a setlist or bundle of any of the\n"
        "larger models (a bundle's first setlist for a setlist), with NEW's identification bytes;\n"
        "the slots after the last part keep the template's records. NEW never replaces a file.");
    // The fields are filled by position: after the description come required, repeatable,
    // alternative and short name. So the true, false, {} and "o" of output make it required, not
    // repeatable, without an alternative, and also known as -o.
    c.options = {
        {QStringLiteral("template"), QStringLiteral("FILE"),
         QStringLiteral("the setlist or bundle whose header and remaining slots NEW takes"), true},
        {QStringLiteral("output"),
         QStringLiteral("NEW"),
         QStringLiteral("the file to write; a name without the extension takes MODEL's"),
         true,
         false,
         {},
         QStringLiteral("o")},
        {QStringLiteral("to"), QStringLiteral("MODEL"),
         QStringLiteral("the model of NEW: %1; default: the\nmodel NEW's extension names").arg(familyModelList())},
        {QStringLiteral("order"), QStringLiteral("FILE"),
         QStringLiteral("the parts in the order FILE names them, one name a line (the\n"
                        "lines are the parts when none is given)")},
    };
    // Added after the command's own options, so the help lists them in that order.
    for (Option &o : setlistRunOptions(false))
        c.options.push_back(std::move(o));
    // With plan set, planFromArguments accepts this command; a command without one is turned away
    // there.
    c.plan = assemblePlan;
    c.run = carryOutPlan;
    return c;
}

} // namespace pm::cli
