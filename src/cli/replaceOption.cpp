// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/replaceOption.h"

#include "cli/runOptions.h"
#include "model/catalogue.h"
#include "translate/missingEffects.h"

namespace pm::cli {

// Turns the EFFECT=PICK values of --replace into replacements for one compact variant. Each effect
// is looked up among the names of missingEffects and each pick in the variant's own effect list.
// The first bad value fills error.message and gives nullopt, dropping what was collected; no
// values give an empty vector.
std::optional<std::vector<translate::EffectReplacement>> parseReplaceOption(translate::CompactVariant variant,
                                                                           const QStringList &values,
                                                                           UsageError &error)
{
    const bool hd400 = variant == translate::CompactVariant::Hd400;
    const QStringList &list = hd400 ? catalogue::effectListHd400() : catalogue::effectListHd300();
    const auto boxes = translate::missingEffects(variant);
    QStringList boxNames;
    for (const translate::MissingEffect &m : boxes)
        boxNames << QString::fromUtf8(m.name);

    std::vector<translate::EffectReplacement> out;
    QList<int> seen;
    for (const QString &value : values) {
        // Splits at the first '=', so "A=B=C" means effect "A" and pick "B=C".
        const qsizetype eq = value.indexOf(QLatin1Char('='));
        if (eq < 0) {
            error.message = QStringLiteral("--replace takes EFFECT=PICK, not '%1'").arg(value);
            return std::nullopt;
        }
        const QString effect = value.left(eq).trimmed();
        const QString pick = value.mid(eq + 1).trimmed();
        const std::optional<int> box = positionOf(boxNames, effect);
        if (!box) {
            error.message = unknownNameMessage(QStringLiteral("effect to replace"), effect, boxNames);
            return std::nullopt;
        }
        const QString &boxName = boxNames.at(*box);
        // Compares positions, not the typed text, so two spellings that resolve to the same effect
        // count as a repeat.
        if (seen.contains(*box)) {
            error.message = QStringLiteral("--replace names %1 twice").arg(boxName);
            return std::nullopt;
        }
        seen << *box;
        const std::optional<int> position = positionOf(list, pick);
        // A pick can be in the list and still have no replacement for this effect; both cases end
        // in the same message.
        const auto replacement = position ? translate::replacementFor(variant, *box, *position) : std::nullopt;
        if (!replacement) {
            const QString what = QStringLiteral("HD %1 effect for %2").arg(hd400 ? 400 : 300).arg(boxName);
            error.message = unknownNameMessage(what, pick, list, QStringLiteral("effects %1").arg(hd400 ? 400 : 300));
            return std::nullopt;
        }
        out.push_back(*replacement);
    }
    return out;
}

} // namespace pm::cli
