// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/inputOptions.h"

#include "cli/runOptions.h"
#include "model/catalogue.h"

namespace pm::cli {

namespace {

// The code at the position of the option's name in its list; unset when the option is absent.
std::optional<std::uint8_t> namedCode(const CommandLine &line, const QString &option, const QString &what,
                                      const QStringList &list, const QString &listArguments,
                                      const std::function<std::optional<std::uint8_t>(int)> &codeAt,
                                      UsageError &error)
{
    // Once an option has failed, the calls after it do nothing, so the first error is the one
    // reported.
    if (!error.message.isEmpty())
        return std::nullopt;
    const auto name = line.value(option, error);
    // An absent option and a failed one both return nothing; the caller tells them apart by the
    // message in `error`.
    if (!name || !error.message.isEmpty())
        return std::nullopt;
    const std::optional<int> position = positionOf(list, *name);
    if (!position) {
        // `listArguments` is what follows `patchmorph-cli list` to show the valid names, such as
        // "inz".
        error.message = unknownNameMessage(what, *name, list, listArguments);
        return std::nullopt;
    }
    return codeAt(*position);
}

} // namespace

// The option names are fixed here because readInputCodes looks them up by the same names; only the
// descriptions differ between commands.
std::vector<Option> inputOptions(const QString &input1, const QString &input2, const QString &inz)
{
    return {
        {QStringLiteral("input1"), QStringLiteral("NAME"), input1},
        {QStringLiteral("input2"), QStringLiteral("NAME"), input2},
        {QStringLiteral("inz"), QStringLiteral("NAME"), inz},
    };
}

// Returns nothing only on an error. If none of the three options is given, the result is an
// InputCodes with its fields unset, and the caller decides what that means.
std::optional<InputCodes> readInputCodes(const CommandLine &line, DeviceVariant model, UsageError &error)
{
    const InputFamily family = variantInfo(model).inputFamily;
    const QString inputs = QStringLiteral("inputs ") + QLatin1String(variantInfo(model).shortName);
    InputCodes codes;
    // The lambda binds the family, so that the lookup takes a position alone and uses the same
    // family as the list of names. With two different families a position could give the code of
    // another input.
    codes.source1 = namedCode(line, QStringLiteral("input1"), QStringLiteral("input 1 source"),
                              catalogue::source1List(family), inputs,
                              [family](int p) { return catalogue::source1Code(family, p); }, error);
    codes.source2 = namedCode(line, QStringLiteral("input2"), QStringLiteral("input 2 source"),
                              catalogue::source2List(family), inputs,
                              [family](int p) { return catalogue::source2Code(family, p); }, error);
    codes.impedance = namedCode(line, QStringLiteral("inz"), QStringLiteral("guitar input impedance"),
                                catalogue::guitarInZList(), QStringLiteral("inz"), &catalogue::guitarInZByte, error);
    // One test is enough for the three calls, as they share the error and skip their work once it
    // is set.
    if (!error.message.isEmpty())
        return std::nullopt;
    return codes;
}

} // namespace pm::cli
