// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/effectMapping.h"

namespace pm::translate {
namespace {

// Slot-1 effects.
constexpr CodePair kDynamics300[] = {
    {11, 19}, {12, 20}, {13, 20}, {14, 19}, {15, 22}, {16, 22}, {18, 18}, {19, 95},
};
// A row here only overrides: classifyEffect looks in it after the matching HD 300 table has held
// the model, so a model listed here alone would not be found. Model 13 gives 20 on the HD 300 and
// 21 on the HD 400.
constexpr CodePair kDynamics400[] = {{13, 21}, {16, 23}};
constexpr CodePair kDistortion300[] = {
    {10, 26}, {11, 12}, {12, 25}, {13, 11}, {14, 1},  {15, 24}, {16, 15}, {17, 29},
    {18, 17}, {19, 16}, {20, 27}, {21, 26}, {22, 13}, {23, 30}, {24, 14},
};
constexpr CodePair kDistortion400[] = {{21, 28}};
constexpr CodePair kModulationSlot1_300[] = {{38, 45}, {39, 45}, {43, 43}, {46, 42}, {66, 44}};
constexpr CodePair kModulationSlot1_400[] = {{39, 46}};
constexpr CodePair kFilterSlot1_300[] = {
    {15, 40}, {16, 39}, {20, 41}, {25, 50}, {26, 51}, {27, 49}, {28, 49}, {30, 53},
};
constexpr CodePair kFilterSlot1_400[] = {{27, 48}};
constexpr CodePair kPitch300[] = {{2, 47}, {3, 3}, {4, 52}};
constexpr CodePair kEq300[] = {{9, 35}, {10, 36}, {11, 35}, {12, 36}, {13, 36}, {14, 94}};
constexpr CodePair kEq400[] = {{9, 33}, {10, 34}, {13, 37}};
constexpr CodePair kReverbSlot1_300[] = {{28, 2}, {29, 2}, {39, 2}};
constexpr CodePair kReverbSlot1_400[] = {{28, 31}, {39, 32}};

// Slot-2 effects. The Obi Wah is model 18; model 20 (Q Filter) is a slot-1 effect.
constexpr CodePair kModulationSlot2_300[] = {
    {32, 6},  {33, 66}, {34, 56}, {35, 57}, {36, 59}, {37, 55}, {40, 54}, {41, 54}, {42, 4},
    {44, 4},  {45, 61}, {47, 68}, {64, 58}, {67, 67}, {69, 60}, {71, 54}, {73, 54},
};
constexpr CodePair kFilterSlot2_300[] = {
    {17, 5}, {18, 64}, {19, 62}, {21, 62}, {22, 63}, {23, 63}, {24, 63}, {29, 65}, {38, 5},
};
constexpr CodePair kFilterSlot2_400[] = {{19, 38}, {24, 93}};

// Slot-3 effects.
constexpr CodePair kDelay300[] = {
    {17, 7},  {18, 69}, {19, 75}, {20, 70}, {21, 71}, {26, 7},  {29, 74}, {32, 76}, {33, 84}, {34, 77},
    {35, 9},  {42, 79}, {43, 80}, {44, 8},  {45, 78}, {46, 82}, {47, 83}, {48, 72}, {49, 73},
};
constexpr CodePair kDelay400[] = {{26, 81}};

constexpr CodePair kReverb300[] = {
    {30, 10}, {31, 85}, {32, 86}, {33, 87}, {34, 88}, {35, 90}, {36, 88}, {37, 91}, {38, 92},
};
constexpr CodePair kReverb400[] = {{34, 89}};

// Several models may share a code: 14 and 15 both become 2 on the HD 300, while the HD 400 rows
// below move 15 to 7.
constexpr CodePair kWah300[] = {
    {11, 0}, {12, 1}, {13, 3}, {14, 2}, {15, 2}, {16, 4}, {17, 4}, {18, 5},
};
constexpr CodePair kWah400[] = {{15, 7}, {16, 6}};

// One table of the mapping.
struct EffectTable {
    // Destination given to each effect found in either span of this table, so an HD 400 row can
    // change the code but not the kind.
    EffectKind kind;
    std::uint8_t category;
    std::span<const CodePair> hd300;     // fxModel -> code
    std::span<const CodePair> hd400Rows; // rows whose HD 400 code differs
};

using K = EffectKind;
// Categories 1, 7, 8 and 11 have no counterpart. A category-3, -10 or -4 model goes to slot 2 or
// the reverb only when the slot-1 table of its category lacks it.
constexpr EffectTable kTables[] = {
    {K::Slot1, 0, kDynamics300, kDynamics400},
    {K::Slot1, 5, kDistortion300, kDistortion400},
    {K::Slot1, 3, kModulationSlot1_300, kModulationSlot1_400},
    {K::Slot1, 10, kFilterSlot1_300, kFilterSlot1_400},
    {K::Slot1, 9, kPitch300, {}},
    {K::Slot1, 12, kEq300, kEq400},
    {K::Slot1, 4, kReverbSlot1_300, kReverbSlot1_400},
    {K::Slot2, 3, kModulationSlot2_300, {}},
    {K::Slot2, 10, kFilterSlot2_300, kFilterSlot2_400},
    {K::Slot3, 2, kDelay300, kDelay400},
    {K::Reverb, 4, kReverb300, kReverb400},
    {K::Wah, 6, kWah300, kWah400},
};

// The key stays an int so that a negative signed byte matches no row: a model byte of 0xFF arrives
// as -1, not as 255. The first matching row wins.
std::optional<std::uint8_t> find(std::span<const CodePair> table, int key)
{
    for (const CodePair &p : table)
        if (p.from == key)
            return p.to;
    return std::nullopt;
}

} // namespace

std::optional<std::uint8_t> compactAmpModel(std::uint8_t ampByte)
{
    // Searches recordAmpByte backwards instead of keeping a second table, so the two directions
    // cannot drift apart. A full amp and its pre-amp partner give the same model, and isPreAmpByte
    // tells them apart. If several models yield the byte, the lowest is returned. An empty result
    // never equals a byte, so models without a partner are skipped.
    for (int m = 0; m < kCompactAmpModels; ++m) {
        const auto n = static_cast<std::uint8_t>(m);
        if (recordAmpByte(n, false) == ampByte || recordAmpByte(n, true) == ampByte)
            return n;
    }
    return std::nullopt;
}

bool isPreAmpByte(std::uint8_t ampByte)
{
    for (int m = 0; m < kCompactAmpModels; ++m)
        if (recordAmpByte(static_cast<std::uint8_t>(m), true) == ampByte)
            return true;
    return false;
}

std::optional<std::uint8_t> compactCabModel(std::uint8_t cabByte)
{
    // Where several cab codes share one record byte, the first in table order is returned, so
    // reordering that table can change this result.
    for (const CodePair &p : cabCodeTable())
        if (p.to == cabByte)
            return p.from;
    return std::nullopt;
}

std::optional<CompactEffect> classifyEffect(int category, int model, CompactVariant variant,
                                            std::span<const EffectReplacement> replacements)
{
    // The caller recognises the threshold effect by itself and writes it to fixed words of the
    // preset, so it must not also count as an effect of some kind.
    if (category == kThresholdCategory && model == kThresholdModel)
        return std::nullopt;
    // With duplicate entries for one effect the first wins. The replacement is returned as given,
    // without a check against the variant.
    for (const EffectReplacement &r : replacements)
        if (r.effect.category == category && r.effect.model == model)
            return r.replacement;
    for (const EffectTable &t : kTables) {
        if (t.category != category)
            continue;
        // A miss moves on to the next table of the same category. Category 10, model 19 is absent
        // from the slot-1 filters, so the slot-2 table decides: code 62, or 38 on the HD 400.
        const auto code = find(t.hd300, model);
        if (!code)
            continue;
        if (variant == CompactVariant::Hd400)
            if (const auto differing = find(t.hd400Rows, model))
                return CompactEffect{t.kind, *differing};
        return CompactEffect{t.kind, *code};
    }
    return std::nullopt;
}

} // namespace pm::translate
