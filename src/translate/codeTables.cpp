// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/codeTables.h"

#include <array>

namespace pm::translate {
namespace {

struct AmpRow {
    std::uint8_t full;
    std::uint8_t pre;
};
// Row n is `ampModel` n.
// clang-format off
constexpr std::array<AmpRow, kCompactAmpModels> kAmpCodes{{
    {5, 32},   {8, 35},   {14, 41},  {20, 47},  {1, 28},   {3, 30},   {18, 45},  {0, 27},
    {16, 43},  {17, 44},  {10, 37},  {13, 40},  {21, 48},  {23, 50},  {11, 38},  {25, 52},
    {6, 33},   {2, 29},   {4, 31},   {9, 36},   {12, 39},  {82, 83},  {85, 86},  {88, 89},
    {94, 95},  {97, 98},  {100, 101}, {103, 104}, {106, 107}, {91, 92},
}};
// clang-format on

// clang-format off
constexpr CodePair kCabCodes[] = {
    {1, 6},   {2, 12}, {3, 1},   {4, 4},   {5, 9},   {6, 3},   {7, 2},   {8, 0},  {9, 5},
    {10, 8},  {11, 14}, {12, 17}, {13, 15}, {14, 10}, {15, 16}, {16, 11}, {17, 18},
};
// clang-format on

// 6 (Throaty) and 7 (Chrome Custom) are the HD 400's own wahs.
constexpr CodePair kWahCodes[] = {
    {0, 11}, {1, 12}, {2, 14}, {3, 13}, {4, 17}, {5, 18}, {6, 16}, {7, 15},
};

// 89 is the HD 400's Ducking reverb.
constexpr CodePair kReverbCodes[] = {
    {10, 30}, {85, 31}, {86, 32}, {87, 33}, {88, 36}, {89, 34}, {90, 35}, {91, 37}, {92, 38},
};

// Slot 1. Code 19 is the Red Comp (model 11), the compressor the HD 300 has; 21 and 23 are
// HD 400 codes, as are 28 (category 5), 46 (3), 48 (10), 33, 34, 37 (12), 31 and 32 (4).
constexpr CodePair kSlot1Dynamics[] = {
    {18, 18}, {19, 11}, {20, 12}, {21, 13}, {22, 15}, {23, 16}, {95, 19},
};
constexpr CodePair kSlot1Distortion[] = {
    {1, 14},  {11, 13}, {12, 11}, {13, 22}, {14, 24}, {15, 16}, {16, 19}, {17, 18},
    {24, 15}, {25, 12}, {26, 10}, {27, 20}, {28, 21}, {29, 17}, {30, 23},
};
constexpr CodePair kSlot1Modulation[] = {
    {42, 46}, {43, 43}, {44, 66}, {45, 38}, {46, 39},
};
constexpr CodePair kSlot1Filter[] = {
    {39, 16}, {40, 15}, {41, 20}, {48, 27}, {49, 28}, {50, 25}, {51, 26}, {53, 30},
};
constexpr CodePair kSlot1Eq[] = {
    {33, 9}, {34, 10}, {35, 11}, {36, 12}, {37, 13}, {94, 14},
};
// clang-format off
constexpr CodePair kSlot1Reverb[] = {
    {2, 29}, {31, 28}, {32, 39},
};
// clang-format on
// clang-format off
constexpr CodePair kSlot1Pitch[] = {
    {3, 3}, {47, 2}, {52, 4},
};
// clang-format on
// Slot 2. Code 60 is the Script Phase (category 3 model 69).
constexpr CodePair kSlot2Modulation[] = {
    {4, 42},  {6, 32},  {54, 40}, {55, 37}, {56, 34}, {57, 35}, {58, 64},
    {59, 36}, {60, 69}, {61, 45}, {66, 33}, {67, 67}, {68, 47},
};
// 5 is the Seeker (17), 63 the Spin Cycle (22), 64 the Obi Wah (18); 38 and 93 are HD 400 codes.
constexpr CodePair kSlot2Filter[] = {
    {5, 17}, {38, 19}, {62, 21}, {63, 22}, {64, 18}, {65, 29}, {93, 24},
};
// Slot 3; 81 is an HD 400 code.
constexpr CodePair kSlot3Delay[] = {
    {7, 17},  {8, 44},  {9, 35},  {69, 18}, {70, 20}, {71, 21}, {72, 48}, {73, 49}, {74, 29}, {75, 19},
    {76, 32}, {77, 34}, {78, 45}, {79, 42}, {80, 43}, {81, 26}, {82, 46}, {83, 47}, {84, 33},
};

struct SlotCodeTable {
    int slot;
    std::uint8_t category;
    std::span<const CodePair> codes;
};
// Each slot's tables in the order they are consulted.
// clang-format off
constexpr SlotCodeTable kSlotTables[] = {
    {1, 0, kSlot1Dynamics},    {1, 5, kSlot1Distortion}, {1, 3, kSlot1Modulation}, {1, 10, kSlot1Filter},
    {1, 12, kSlot1Eq},         {1, 4, kSlot1Reverb},     {1, 9, kSlot1Pitch},      {2, 3, kSlot2Modulation},
    {2, 10, kSlot2Filter},     {3, 2, kSlot3Delay},
};
// clang-format on

std::optional<std::uint8_t> find(std::span<const CodePair> table, std::uint8_t code)
{
    for (const CodePair &p : table)
        if (p.from == code)
            return p.to;
    return std::nullopt;
}

} // namespace

std::optional<std::uint8_t> recordAmpByte(std::uint8_t ampModel, bool preAmp)
{
    if (ampModel >= kAmpCodes.size())
        return std::nullopt;
    return preAmp ? kAmpCodes[ampModel].pre : kAmpCodes[ampModel].full;
}

std::optional<std::uint8_t> recordCabByte(std::uint8_t cabModel) { return find(kCabCodes, cabModel); }
std::optional<std::uint8_t> recordWahModel(std::uint8_t wahModel) { return find(kWahCodes, wahModel); }
std::optional<std::uint8_t> recordReverbModel(std::uint8_t reverbModel) { return find(kReverbCodes, reverbModel); }

std::optional<EffectType> recordSlotEffect(int slot, std::uint8_t code)
{
    for (const SlotCodeTable &t : kSlotTables) {
        if (t.slot != slot)
            continue;
        if (const auto model = find(t.codes, code))
            return EffectType{t.category, *model};
    }
    return std::nullopt;
}

std::span<const CodePair> cabCodeTable() { return kCabCodes; }

} // namespace pm::translate
