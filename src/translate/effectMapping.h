#pragma once
// Mapping of the larger models' amps, cabs and effects onto HD 300 or HD 400 codes, used by the
// translation into HD 300/400 presets. Two variants; the HD 400 one differs in a few rows.

#include "translate/codeTables.h"
#include "translate/translate.h"

#include <cstdint>
#include <optional>
#include <span>

namespace pm::translate {

// The five destinations an effect block can be sorted into, in the order of the file suffix.
enum class EffectKind { Slot1 = 0, Slot2 = 1, Slot3 = 2, Reverb = 3, Wah = 4 };
inline constexpr int kEffectKinds = 5;

// `amp1Model` / `amp2Model` to `ampModel` (same in both variants).
std::optional<std::uint8_t> compactAmpModel(std::uint8_t ampByte);
// Whether an amp byte is the pre-amp form (decides `preAmp`).
bool isPreAmpByte(std::uint8_t ampByte);
// `cab1Model` / `cab2Model` to `cabModel` (same in both variants).
std::optional<std::uint8_t> compactCabModel(std::uint8_t cabByte);

// Category 0 model 17: the noise gate the HD 300/400 keep as their fixed threshold effect.
inline constexpr int kThresholdCategory = 0;
inline constexpr int kThresholdModel = 17;

struct CompactEffect {
    EffectKind kind;
    std::uint8_t code;
};
// The kind and code of an effect block from its category and model (both read as signed bytes).
// nullopt for the threshold effect, for categories that have no counterpart, and for models that
// no consulted table holds.
std::optional<CompactEffect> classifyEffect(int category, int model, CompactVariant variant);

} // namespace pm::translate
