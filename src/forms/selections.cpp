// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/selections.h"

#include "model/catalogue.h"
#include "plan/inputDefaults.h"

#include <QtGlobal>

namespace pm {

namespace {

// readInputSelection visits the tabs with the HD Desktop first, unlike every other walk.
constexpr std::array<DeviceVariant, 5> kInputReadOrder{DeviceVariant::Desktop, DeviceVariant::Hd500,
                                                       DeviceVariant::Hd500X, DeviceVariant::Pro,
                                                       DeviceVariant::ProX};

// Turns a family model into a safe index for the tabs array. HD 300 and HD 400 have no entry
// there, so callers must pass a family model.
std::size_t tabIndex(DeviceVariant v)
{
    const int i = familyIndex(v);
    Q_ASSERT_X(i >= 0, "Selections::tab", "the HD 300 / 400 tab has no family selections");
    // The assertion is compiled out of release builds; there, -1 becomes 0 and selects the first
    // tab instead of indexing outside the array.
    return static_cast<std::size_t>(i < 0 ? 0 : i);
}

bool slotTickedAnywhere(const Selections &s, EditSlot slot)
{
    for (const FamilyTabSelections &t : s.tabs) {
        if (t.editChecked[static_cast<std::size_t>(slot)])
            return true;
    }
    return false;
}

} // namespace

FamilyTabSelections &Selections::tab(DeviceVariant v)
{
    return tabs[tabIndex(v)];
}

const FamilyTabSelections &Selections::tab(DeviceVariant v) const
{
    return tabs[tabIndex(v)];
}

int familyIndex(DeviceVariant v)
{
    for (std::size_t i = 0; i < kFamilyVariants.size(); ++i) {
        if (kFamilyVariants[i] == v)
            return static_cast<int>(i);
    }
    return -1;
}

// Slots with no ticked box keep what `edit` already held, which is how a choice survives from one
// Run to the next.
void readEditSelection(const Selections &s, EditSelection &edit)
{
    struct SlotTarget {
        EditSlot slot;
        std::uint8_t EditSelection::*value;
        bool EditSelection::*noCab; // nullptr for amp and mic slots
        std::optional<std::uint8_t> (*byteAt)(int);
    };
    // Both amp slots share one catalogue lookup, as do both cabs and both mics; only the members
    // written differ.
    const std::array<SlotTarget, kEditSlots> slots{{
        {EditSlot::Amp1, &EditSelection::amp1, nullptr, &catalogue::ampByte},
        {EditSlot::Cab1, &EditSelection::cab1, &EditSelection::noCab1, &catalogue::cabByte},
        {EditSlot::Mic1, &EditSelection::mic1, nullptr, &catalogue::micByte},
        {EditSlot::Amp2, &EditSelection::amp2, nullptr, &catalogue::ampByte},
        {EditSlot::Cab2, &EditSelection::cab2, &EditSelection::noCab2, &catalogue::cabByte},
        {EditSlot::Mic2, &EditSelection::mic2, nullptr, &catalogue::micByte},
    }};
    for (const SlotTarget &target : slots) {
        const auto slot = static_cast<std::size_t>(target.slot);
        // Tabs are walked in index order and later ones overwrite earlier ones, so with HD 500 and
        // HD Pro both ticked, HD Pro's choice stands.
        for (const FamilyTabSelections &t : s.tabs) {
            if (!t.editChecked[slot])
                continue;
            const int position = t.editPosition[slot];
            if (target.noCab) {
                // Cleared before the test so that a real cab on a later tab cancels "no cab" from
                // an earlier one.
                edit.*target.noCab = false;
                if (position == catalogue::kNoCabPosition) {
                    edit.*target.noCab = true;
                    // Choosing no cab leaves the stored cab byte alone; editValuesOf ignores that
                    // byte while the flag is set.
                    continue;
                }
            }
            // A position without a catalogue byte leaves the value from an earlier tab or Run in
            // place.
            if (const auto b = target.byteAt(position))
                edit.*target.value = *b;
        }
    }
}

void readInputSelection(DeviceVariant variant, const Selections &s, InputSelection &input)
{
    if (isFamily(variant))
        input = defaultInputs(variant); // the HD 300 and HD 400 keep the current values
    for (DeviceVariant v : kInputReadOrder) {
        const FamilyTabSelections &t = s.tab(v);
        if (!t.inputsChecked)
            continue;
        // Positions are decoded with the input family of the tab that holds the box, not that of
        // `variant`, since the same position is looked up per family.
        const InputFamily family = variantInfo(v).inputFamily;
        // Each of the three inputs is resolved separately: if one position has no code, that input
        // keeps its default or an earlier tab's value while the others still change.
        if (const auto c = catalogue::source1Code(family, t.source1Position))
            input.source1 = *c;
        if (const auto c = catalogue::source2Code(family, t.source2Position))
            input.source2 = *c;
        if (const auto c = catalogue::guitarInZByte(t.impedancePosition))
            input.impedance = *c;
    }
}

// Uses the same ticked boxes as readEditSelection, so it separates fields chosen for this Run from
// values merely remembered in EditSelection.
EditFields editFields(const Selections &s)
{
    EditFields f;
    f.amp1 = slotTickedAnywhere(s, EditSlot::Amp1);
    f.cab1 = slotTickedAnywhere(s, EditSlot::Cab1);
    f.mic1 = slotTickedAnywhere(s, EditSlot::Mic1);
    f.amp2 = slotTickedAnywhere(s, EditSlot::Amp2);
    f.cab2 = slotTickedAnywhere(s, EditSlot::Cab2);
    f.mic2 = slotTickedAnywhere(s, EditSlot::Mic2);
    for (const FamilyTabSelections &t : s.tabs)
        f.inputs = f.inputs || t.inputsChecked;
    return f;
}


} // namespace pm
