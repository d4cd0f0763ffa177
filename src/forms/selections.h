// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the window's boxes hold that a Run reads, as a plain value, and the rules that read
// the edit and input choices from the boxes of all five family tabs.

#include "model/deviceVariant.h"
#include "ops/editValues.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace pm {

// The values the editors write, as the window keeps them between Runs: each slot is overwritten
// only while one of its boxes is ticked.
struct EditSelection {
    std::uint8_t amp1 = 1;
    std::uint8_t cab1 = 0;
    bool noCab1 = false;
    std::uint8_t mic1 = 0;
    std::uint8_t amp2 = 1;
    std::uint8_t cab2 = 0;
    bool noCab2 = false;
    std::uint8_t mic2 = 0;
    bool operator==(const EditSelection &) const = default;
};

// Which fields an edit pass writes (a slot is written when its box is ticked on any tab).
struct EditFields {
    bool amp1 = false;
    bool cab1 = false;
    bool mic1 = false;
    bool amp2 = false;
    bool cab2 = false;
    bool mic2 = false;
    bool inputs = false;
    bool any() const { return amp1 || cab1 || mic1 || amp2 || cab2 || mic2 || inputs; }
    bool operator==(const EditFields &) const = default;
};

// The six edit slots, in the order the window and the editors use.
enum class EditSlot { Amp1 = 0, Cab1, Mic1, Amp2, Cab2, Mic2 };
inline constexpr int kEditSlots = 6;

struct FamilyTabSelections {
    // Conversion groups: [position of the source in sourceOrder(tab)][kind position].
    std::array<std::array<bool, 3>, 4> convert{};
    bool translate = false;             // the tab's "Translate POD HD 300 && 400 Presets" box
    std::array<bool, 3> modify{};       // "Modify .xxe/.xxb/.xxs files"
    bool backup = true;                 // "Make backup"
    std::array<bool, kEditSlots> editChecked{};  // "1. Amp" ... "2. Mic"
    std::array<int, kEditSlots> editPosition{};  // current position of each slot's combo box
    bool inputsChecked = false;         // "Change Inputs:"
    int source1Position = 0;
    int source2Position = 0;
    int impedancePosition = 0;
    bool ampToPre = false;              // "Set all Amps to Pre Amps"
    bool preToAmp = false;              // "Set all Pre Amps to Amps"

    bool anyModify() const { return modify[0] || modify[1] || modify[2]; }
    bool operator==(const FamilyTabSelections &) const = default;
};

// One "Modify Translation:" box of the HD 300 / 400 tab.
struct EffectPick {
    QString box;      // the effect the box is for, as its label names it: "Tube Comp"
    int position = 0; // current position in the page's effect list
    bool operator==(const EffectPick &) const = default;
};

struct Selections {
    // Indexed in tab order: HD 500, HD 500X, HD Desktop, HD Pro, HD ProX (kFamilyVariants).
    std::array<FamilyTabSelections, 5> tabs{};
    bool threeBackup = true;
    bool threePatchH3e = false;
    bool threePatchH4e = false;
    // The boxes of the HD 300 and the HD 400 page moved off their starting positions.
    std::vector<EffectPick> threePicksHd300;
    std::vector<EffectPick> threePicksHd400;

    FamilyTabSelections &tab(DeviceVariant v);
    const FamilyTabSelections &tab(DeviceVariant v) const;
    bool operator==(const Selections &) const = default;
};

// Index of a family model in tab order (0..4); -1 for HD 300/400.
int familyIndex(DeviceVariant v);

// Fills `edit` from the slot boxes of all five tabs; the last ticked tab decides.
void readEditSelection(const Selections &s, EditSelection &edit);
// Resets `input` to the defaults of `variant`, then reads the "Change Inputs:" boxes of all five
// tabs in the order HD Desktop, HD 500, HD 500X, HD Pro, HD ProX.
void readInputSelection(DeviceVariant variant, const Selections &s, InputSelection &input);
// Which fields an edit pass writes: a slot whose box is ticked on any tab, inputs likewise.
EditFields editFields(const Selections &s);
// The values of the fields an edit pass writes; "Change Inputs:" writes all three inputs.
inline EditValues editValuesOf(const EditSelection &edit, const InputSelection &input, const EditFields &fields)
{
    auto cab = [](bool noCab, std::uint8_t model) { return noCab ? CabChoice::none() : CabChoice::of(model); };
    EditValues v;
    if (fields.amp1)
        v.amp1 = edit.amp1;
    if (fields.cab1)
        v.cab1 = cab(edit.noCab1, edit.cab1);
    if (fields.mic1)
        v.mic1 = edit.mic1;
    if (fields.amp2)
        v.amp2 = edit.amp2;
    if (fields.cab2)
        v.cab2 = cab(edit.noCab2, edit.cab2);
    if (fields.mic2)
        v.mic2 = edit.mic2;
    if (fields.inputs) {
        v.source1 = input.source1;
        v.source2 = input.source2;
        v.impedance = input.impedance;
    }
    return v;
}

} // namespace pm
