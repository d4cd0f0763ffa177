// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli list WHAT`: the names the options take, one a line, for people and for
// completion scripts.

#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/output.h"
#include "cli/runOptions.h"
#include "model/catalogue.h"
#include "translate/missingEffects.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pm::cli {

namespace {

// Maps the WHAT word, and a model where one is needed, to a list of names and prints it through
// Output. listing checks the words and returns either a Listing or a UsageError; runList reports
// the error or writes the names. whatNames serves both as the test for WHAT and as the text of the
// messages, so a word added there needs its own branch in listing: without one it would run on to
// the end and be treated like effects.
const QStringList &whatNames()
{
    static const QStringList names{QStringLiteral("amps"),    QStringLiteral("cabs"),   QStringLiteral("mics"),
                                   QStringLiteral("inputs"),  QStringLiteral("inz"),    QStringLiteral("models"),
                                   QStringLiteral("effects"), QStringLiteral("replace")};
    return names;
}

// Used by the models list alone. The inputs branch offers familyModelNames, without these two,
// because they are added to the result here and not to the shared list.
QStringList allModelNames()
{
    return familyModelNames() << QLatin1String(variantInfo(DeviceVariant::Hd300).shortName)
                              << QLatin1String(variantInfo(DeviceVariant::Hd400).shortName);
}

// The names, and for inputs the input 1 list beside them (the input 2 list is "Same" and those).
struct Listing {
    // For inputs this holds the input 2 list, so that is what the text output prints.
    QStringList names;
    // Set by the inputs branch only; its presence makes runList write the two extra members.
    std::optional<QStringList> input1;
};

std::variant<Listing, UsageError> listing(const QStringList &args)
{
    if (args.isEmpty())
        return UsageError{QStringLiteral("missing WHAT; one of: %1").arg(whatNames().join(QStringLiteral(", ")))};
    // WHAT is matched in lower case, so AMPS works like amps; the error below still quotes the
    // word as it was typed.
    const QString what = args.first().toLower();
    const bool takesModel =
        what == QLatin1String("inputs") || what == QLatin1String("effects") || what == QLatin1String("replace");
    if (!whatNames().contains(what))
        return UsageError{unknownNameMessage(QStringLiteral("list"), args.first(), whatNames())};
    // The first argument too many is the one named: "amps x" reports x, at index 1, and "inputs a
    // b" reports b, at index 2.
    if (args.size() > (takesModel ? 2 : 1))
        return UsageError{QStringLiteral("unexpected argument '%1'").arg(args.at(takesModel ? 2 : 1))};
    if (what == QLatin1String("amps"))
        return Listing{catalogue::ampDeviceNames(), {}};
    if (what == QLatin1String("cabs"))
        return Listing{catalogue::cabDeviceNames(), {}};
    if (what == QLatin1String("mics"))
        return Listing{catalogue::micList(), {}};
    if (what == QLatin1String("inz"))
        return Listing{catalogue::guitarInZList(), {}};
    if (what == QLatin1String("models"))
        return Listing{allModelNames(), {}};
    if (what == QLatin1String("inputs")) {
        if (args.size() < 2)
            return UsageError{QStringLiteral("inputs takes a MODEL: %1").arg(familyModelNames().join(QStringLiteral(", ")))};
        const std::optional<DeviceVariant> model = familyModelNamed(args.at(1));
        if (!model)
            return UsageError{unknownNameMessage(QStringLiteral("model"), args.at(1), familyModelNames())};
        // The lists depend on the model's input family and not on the model itself, so models of
        // one family print the same names.
        const InputFamily family = variantInfo(*model).inputFamily;
        return Listing{catalogue::source2List(family), catalogue::source1List(family)};
    }
    // Only effects and replace get this far, since each other word has returned above.
    const QStringList compactModels{QStringLiteral("300"), QStringLiteral("400")};
    if (args.size() < 2)
        return UsageError{QStringLiteral("%1 takes 300 or 400").arg(what)};
    if (!compactModels.contains(args.at(1)))
        return UsageError{unknownNameMessage(QStringLiteral("model"), args.at(1), compactModels)};
    // The check above leaves two values, so anything but the first is the 400.
    const bool hd300 = args.at(1) == compactModels.first();
    if (what == QLatin1String("replace")) {
        QStringList boxes;
        for (const translate::MissingEffect &m :
             translate::missingEffects(hd300 ? translate::CompactVariant::Hd300 : translate::CompactVariant::Hd400))
            boxes << QString::fromUtf8(m.name);
        return Listing{boxes, {}};
    }
    return Listing{hd300 ? catalogue::effectListHd300() : catalogue::effectListHd400(), {}};
}

int runList(const CommandLine &line)
{
    const auto result = listing(line.positionalArguments());
    // A Listing is the only other alternative, so the std::get below cannot meet an error once
    // this test has passed.
    if (const auto *error = std::get_if<UsageError>(&result))
        return reportUsageError(line.command().name, error->message);
    const Listing &l = std::get<Listing>(result);
    Output o = Output::of(line);
    // Lines and members are both handed to Output without a test of --json here; the choice
    // between them is not made in this function.
    for (const QString &name : l.names)
        o.line(name);
    o.member(QStringLiteral("names"), QJsonArray::fromStringList(l.names));
    // For inputs the same list goes out twice, as names and as input2, so a reader of names need
    // not know about the special case.
    if (l.input1)
        o.member(QStringLiteral("input1"), QJsonArray::fromStringList(*l.input1))
            .member(QStringLiteral("input2"), QJsonArray::fromStringList(l.names));
    o.finish();
    return kExitOk;
}

} // namespace

Command listCommand()
{
    Command c;
    c.name = QStringLiteral("list");
    c.arguments = QStringLiteral("WHAT");
    c.summary = QStringLiteral("list the names that models, amps, cabs, mics and inputs take");
    c.description = QStringLiteral(
        "Lists the names an option takes, one a line, in the order the window lists them: amps and\n"
        "cabs by the names info shows; the window's own texts for them are taken too. WHAT is:\n"
        "  amps             the names of --amp1 and --amp2\n"
        "  cabs             the names of --cab1 and --cab2\n"
        "  mics             the names of --mic1 and --mic2\n"
        "  inputs MODEL     the input sources of MODEL: --input2 takes each, --input1 all but Same\n"
        "  inz              the guitar input impedances of --inz\n"
        "  models           the models of --to, --from and --model (300 and 400 for translate only)\n"
        "  effects 300|400  the effects of the HD 300 or the HD 400\n"
        "  replace 300|400  the effects the HD 300 or HD 400 lacks, which --replace takes");
    c.options = {
        {QStringLiteral("json"), {}, QStringLiteral("print one JSON object instead of text")},
    };
    c.run = runList;
    return c;
}

} // namespace pm::cli
