// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An effect as an HD 300/400 preset holds it (its destination and code), and a replacement that
// translates one effect of the larger models as a chosen effect of the unit.

#include "translate/codeTables.h"

#include <cstdint>

namespace pm::translate {

// The five destinations an effect block can be sorted into, in the order of the file suffix.
enum class EffectKind { Slot1 = 0, Slot2 = 1, Slot3 = 2, Reverb = 3, Wah = 4 };
inline constexpr int kEffectKinds = 5;

struct CompactEffect {
    EffectKind kind;
    std::uint8_t code;
    bool operator==(const CompactEffect &) const = default;
};

// Blocks holding `effect` (category and model of the larger models) are translated as
// `replacement`, in place of what the fixed tables give them.
struct EffectReplacement {
    EffectType effect;
    CompactEffect replacement;
    bool operator==(const EffectReplacement &) const = default;
};

} // namespace pm::translate
