// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a translation does to a tone, part by part: what it keeps, what it substitutes and with
// what (the mapping table's row, or the pick of a "Modify Translation:" box, named as the box is),
// and what it drops for want of a counterpart; for the HD 300/400, which of the source's effects
// each output file holds. Pure functions over the source's bytes, computed from the same tables
// and the same outputs the translation writes.

#include "translate/translate.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <span>
#include <vector>

namespace pm::translate {

enum class Fate { Kept, Substituted, Dropped };

// One part of the source: "name", "amp 1", "cab 1", "mic 1", "effect 3" (the record's block, or the
// preset's slot), "reverb", "wah", "threshold".
struct AccountLine {
    QString part;
    QString source; // as the source names it
    Fate fate = Fate::Kept;
    QString result; // what it became (empty when dropped)
    QString place;  // into the HD 300/400: where an effect goes, "slot 1".."slot 3", "reverb", "wah"
    QString by;     // substituted: "the mapping table" or "Modify Translation: Tube Comp"; dropped: why
    bool operator==(const AccountLine &) const = default;
};

// One output file of a translation into HD 300/400 presets.
struct OutputAccount {
    QString suffix;     // as the file name carries it: "10110", "101102ndAmp"
    QList<int> effects; // the source's effect blocks (1..8) it holds, in block order
    bool secondAmp = false;
    bool operator==(const OutputAccount &) const = default;
};

struct TranslationAccount {
    QList<AccountLine> lines;
    std::vector<OutputAccount> outputs; // into HD 300/400 presets; empty the other way
    bool operator==(const TranslationAccount &) const = default;
};

// A record of the larger models into HD 300 or HD 400 presets; empty for a short record.
TranslationAccount accountToCompact(QByteArrayView record, CompactVariant variant,
                                    std::span<const EffectReplacement> replacements = {});
// An HD 300 or HD 400 preset into a record; empty for a short preset.
TranslationAccount accountToRecord(QByteArrayView compact, CompactVariant variant);

// "kept", "substituted", "dropped".
QString fateName(Fate fate);
// "effect 3: Tube Comp \u2192 Red Comp (Modify Translation: Tube Comp)", "effect 5: Vocoder dropped
// (no counterpart on the HD 300)", "amp 1: Treadplate kept".
QString lineText(const AccountLine &line);
// "effects 1, 3 and 6", "no effects", and ", amp 2" for a second-amp output.
QString outputText(const OutputAccount &output);

// The account as JSON, with stable keys:
//   {"lines": [{"part", "source", "fate", "result"?, "place"?, "by"?}],
//    "outputs": [{"suffix", "effects": [1, 3], "secondAmp"}]}
QJsonObject accountJson(const TranslationAccount &account);

} // namespace pm::translate
