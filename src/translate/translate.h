// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two translations between the 200-byte HD 300/400 preset and the larger models' record,
// as pure functions over bytes.

#include <QByteArray>
#include <QByteArrayView>
#include "translate/compactEffect.h"

#include <QString>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace pm::translate {

// HD 300/400 preset (at least 200 bytes) -> one 4136-byte record. nullopt when the source is
// shorter than 200 bytes (nothing is filled from bytes that were not read).
std::optional<QByteArray> translateToRecord(QByteArrayView compact);

enum class CompactVariant { Hd300, Hd400 };

struct CompactOutput {
    QString suffix;   // inserted between the base name and the extension: "10110", "101102ndAmp"
    QByteArray bytes; // 200 bytes
    // The record's effect block (0..7) each destination of the output holds, in EffectKind order;
    // -1 where it holds none.
    std::array<int, kEffectKinds> blocks{-1, -1, -1, -1, -1};
    bool secondAmp = false; // amp 2 with its cab and mic in place of amp 1's
};
// Larger-model record (at least 4136 bytes) -> every HD 300/400 preset it yields, in the order
// they are written (each combination, followed by its second-amp companion when dualAmp is 1).
// Empty when the source is shorter than a record. `replacements` take the place of the fixed
// tables' rows for the effects they name (empty: the tables alone).
std::vector<CompactOutput> translateToCompact(QByteArrayView record, CompactVariant variant,
                                              std::span<const EffectReplacement> replacements = {});

} // namespace pm::translate
