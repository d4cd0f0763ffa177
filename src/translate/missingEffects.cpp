// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/missingEffects.h"

#include "translate/effectMapping.h"

#include <array>

namespace pm::translate {
namespace {

// clang-format off
constexpr MissingEffect kMissingHd300[] = {
    {"Tube Comp", {0, 14}},          {"Blue Comp Treb", {0, 13}},  {"Vetta Juice", {0, 16}},
    {"Buzz Saw", {5, 21}},
    {"Tri Chorus", {3, 44}},         {"Jet Flanger", {3, 41}},     {"AC Flanger", {3, 71}},
    {"80A Flanger", {3, 73}},        {"Rotary Drum & Horn", {3, 39}},
    {"Vocoder", {10, 38}},           {"Slow Filter", {10, 19}},    {"Comet Trails", {10, 23}},
    {"Octisynth", {10, 24}},         {"Attack Synth", {10, 27}},
    {"Graphic EQ", {12, 9}},         {"Studio EQ", {12, 10}},      {"Mid Focus EQ", {12, 13}},
    {"Multi-Head-Delay", {2, 26}},
    {"Ducking", {4, 34}},            {"'63 Spring", {4, 28}},      {"Particle Verb", {4, 39}},
    {"Throaty", {6, 16}},            {"Chrome Custom", {6, 15}},
};
constexpr MissingEffect kMissingHd400[] = {
    {"Tube Comp", {0, 14}},
    {"Tri Chorus", {3, 44}},         {"Jet Flanger", {3, 41}},     {"AC Flanger", {3, 71}},
    {"80A Flanger", {3, 73}},
    {"Vocoder", {10, 38}},           {"Comet Trails", {10, 23}},
};

// The code of each entry of the effect lists, in list order, by category.
struct ListCategory {
    EffectKind kind;
    std::span<const std::uint8_t> codes;
};

// Screamer .. Hard Gate (with Spring 2 and Smart Harmony 3 among them).
constexpr std::uint8_t kStompHd300[] = {
    1, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24, 25, 26, 27, 29, 30, 2,
    35, 36, 39, 40, 41, 42, 43, 44, 45, 3, 47, 49, 50, 51, 52, 53, 94, 95,
};
// The HD 400 adds Blue Comp Treb 21, Vetta Juice 23, Buzz Saw 28, '63 Spring 31, Particle Verb 32,
// Graphic EQ 33, Studio EQ 34, Mid Focus EQ 37, Slow Filter 38, Rotary Drum & Horn 46,
// Attack Synth 48 and Octisynth 93.
constexpr std::uint8_t kStompHd400[] = {
    1, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 2, 32, 33,
    34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 3, 47, 48, 49, 50, 51, 93, 52, 53, 94, 95,
};
// Analog Chorus .. Panner, the same on both units.
constexpr std::uint8_t kModulation[] = {4, 54, 55, 56, 57, 58, 59, 60, 61, 5, 62, 63, 64, 65, 6, 66, 67, 68};
// Digital Delay .. Reverse Delay; the HD 400's Multi-Head-Delay is 81.
constexpr std::uint8_t kDelayHd300[] = {7, 69, 70, 71, 72, 73, 74, 75, 76, 77, 8, 78, 79, 80, 9, 82, 83, 84};
constexpr std::uint8_t kDelayHd400[] = {7, 69, 70, 71, 72, 73, 74, 75, 76, 77, 8, 78, 79, 80, 81, 9, 82, 83, 84};
// Plate .. Echo; the HD 400's Ducking is 89.
constexpr std::uint8_t kReverbHd300[] = {10, 85, 86, 87, 88, 90, 91, 92};
constexpr std::uint8_t kReverbHd400[] = {10, 85, 86, 87, 88, 89, 90, 91, 92};
// Vetta Wah, Fassel, Chrome, Wheeper, Conductor, Colorful; the HD 400 adds Throaty and Chrome Custom.
constexpr std::uint8_t kWahHd300[] = {0, 1, 2, 3, 4, 5};
constexpr std::uint8_t kWahHd400[] = {0, 1, 2, 3, 4, 5, 6, 7};
// clang-format on

using K = EffectKind;
constexpr std::array<ListCategory, 5> kListHd300{{
    {K::Slot1, kStompHd300}, {K::Slot2, kModulation}, {K::Slot3, kDelayHd300}, {K::Reverb, kReverbHd300},
    {K::Wah, kWahHd300},
}};
constexpr std::array<ListCategory, 5> kListHd400{{
    {K::Slot1, kStompHd400}, {K::Slot2, kModulation}, {K::Slot3, kDelayHd400}, {K::Reverb, kReverbHd400},
    {K::Wah, kWahHd400},
}};

const std::array<ListCategory, 5> &listOf(CompactVariant v)
{
    return v == CompactVariant::Hd400 ? kListHd400 : kListHd300;
}

// The HD 400 lists its Slow Filter (38) and Octisynth (93) among the stomp effects, but the fixed
// tables write them into slot 2 and the translation back reads them only there.
constexpr std::uint8_t kStompInSlot2Hd400[] = {38, 93};

EffectKind kindOf(CompactVariant variant, EffectKind listed, std::uint8_t code)
{
    if (variant == CompactVariant::Hd400 && listed == EffectKind::Slot1)
        for (std::uint8_t c : kStompInSlot2Hd400)
            if (c == code)
                return EffectKind::Slot2;
    return listed;
}

} // namespace

std::span<const MissingEffect> missingEffects(CompactVariant variant)
{
    if (variant == CompactVariant::Hd400)
        return kMissingHd400;
    return kMissingHd300;
}

int listedEffectCount(CompactVariant variant)
{
    std::size_t n = 0;
    for (const ListCategory &c : listOf(variant))
        n += c.codes.size();
    return static_cast<int>(n);
}

std::optional<CompactEffect> listedEffect(CompactVariant variant, int position)
{
    if (position < 0)
        return std::nullopt;
    auto p = static_cast<std::size_t>(position);
    for (const ListCategory &c : listOf(variant)) {
        if (p < c.codes.size()) {
            const std::uint8_t code = c.codes[p];
            return CompactEffect{kindOf(variant, c.kind, code), code};
        }
        p -= c.codes.size();
    }
    return std::nullopt;
}

std::optional<int> listedPosition(CompactVariant variant, CompactEffect effect)
{
    const int n = listedEffectCount(variant);
    for (int position = 0; position < n; ++position)
        if (listedEffect(variant, position) == effect)
            return position;
    return std::nullopt;
}

const char *missingEffectName(CompactVariant variant, EffectType effect)
{
    for (const MissingEffect &m : missingEffects(variant))
        if (m.effect == effect)
            return m.name;
    return nullptr;
}

std::optional<int> tablePosition(CompactVariant variant, EffectType effect)
{
    const std::optional<CompactEffect> fixed = classifyEffect(effect.category, effect.model, variant);
    if (!fixed)
        return std::nullopt;
    return listedPosition(variant, *fixed);
}

std::optional<EffectReplacement> replacementFor(CompactVariant variant, int box, int position)
{
    const std::span<const MissingEffect> boxes = missingEffects(variant);
    if (box < 0 || static_cast<std::size_t>(box) >= boxes.size())
        return std::nullopt;
    const std::optional<CompactEffect> pick = listedEffect(variant, position);
    if (!pick)
        return std::nullopt;
    return EffectReplacement{boxes[static_cast<std::size_t>(box)].effect, *pick};
}

} // namespace pm::translate
