// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The effects of the larger models that the HD 300 or HD 400 lacks, one per "Modify Translation:"
// box of the HD 300 / 400 tab, and the unit's own effects a box can pick instead: the positions
// of the unit's effect list (catalogue::effectListHd300 / effectListHd400) as kinds and codes.

#include "translate/compactEffect.h"
#include "translate/translate.h"

#include <optional>
#include <span>

namespace pm::translate {

struct MissingEffect {
    const char *name;  // as the box's label names it, without the colon: "Tube Comp"
    EffectType effect; // category and model on the larger models
};
// In the order of the boxes: 23 for the HD 300, 7 for the HD 400.
std::span<const MissingEffect> missingEffects(CompactVariant variant);

// The number of entries of the unit's effect list, and the effect an entry stands for. Stomp
// effects go to slot 1, modulations to slot 2, delays to slot 3, then reverbs and wahs; a code
// the fixed tables write elsewhere (the HD 400's Slow Filter and Octisynth, slot 2) goes where
// the tables put it, so that the translation back reads it.
int listedEffectCount(CompactVariant variant);
std::optional<CompactEffect> listedEffect(CompactVariant variant, int position);

// The list position of an effect of the unit; nullopt for a kind and code the list does not hold.
std::optional<int> listedPosition(CompactVariant variant, CompactEffect effect);
// The box of `effect` by its name; nullptr when the unit has no box for it.
const char *missingEffectName(CompactVariant variant, EffectType effect);

// The list position of what the fixed tables give `effect`: the pick that changes nothing.
std::optional<int> tablePosition(CompactVariant variant, EffectType effect);

// Box `box` of `variant` set to list position `position`; nullopt when either is out of range.
std::optional<EffectReplacement> replacementFor(CompactVariant variant, int box, int position);

} // namespace pm::translate
