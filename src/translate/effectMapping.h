// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Mapping of the larger models' amps, cabs and effects onto HD 300 or HD 400 codes, used by the
// translation into HD 300/400 presets. Two variants; the HD 400 one differs in a few rows.

#include "translate/codeTables.h"
#include "translate/compactEffect.h"
#include "translate/translate.h"

#include <cstdint>
#include <optional>
#include <span>

namespace pm::translate {

// `amp1Model` / `amp2Model` to `ampModel` (same in both variants).
std::optional<std::uint8_t> compactAmpModel(std::uint8_t ampByte);
// Whether an amp byte is the pre-amp form (decides `preAmp`).
bool isPreAmpByte(std::uint8_t ampByte);
// `cab1Model` / `cab2Model` to `cabModel` (same in both variants).
std::optional<std::uint8_t> compactCabModel(std::uint8_t cabByte);

// Category 0 model 17: the noise gate the HD 300/400 keep as their fixed threshold effect.
inline constexpr int kThresholdCategory = 0;
inline constexpr int kThresholdModel = 17;

// The kind and code of an effect block from its category and model (both read as signed bytes).
// nullopt for the threshold effect, for categories that have no counterpart, and for models that
// no consulted table holds. A replacement for the block's effect decides before the tables; the
// threshold effect is never replaced.
std::optional<CompactEffect> classifyEffect(int category, int model, CompactVariant variant,
                                            std::span<const EffectReplacement> replacements = {});

} // namespace pm::translate
