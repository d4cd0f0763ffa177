// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Code tables of the translation from HD 300/400 presets into the larger models: each maps one
// byte of the 200-byte preset to the byte (or category and model) the record holds.
//
// The tables hold the HD 300 codes and, for the effects the HD 400 has and the HD 300 lacks, the
// HD 400 codes as well (they never collide with an HD 300 code), so one set serves both units.

#include <cstdint>
#include <optional>
#include <span>

namespace pm::translate {

struct CodePair {
    std::uint8_t from;
    std::uint8_t to;
};

// `ampModel` 0..29 to `amp1Model`: the full amp, or its pre-amp partner.
std::optional<std::uint8_t> recordAmpByte(std::uint8_t ampModel, bool preAmp);
// `cabModel` to `cab1Model` (0 and 18 are absent).
std::optional<std::uint8_t> recordCabByte(std::uint8_t cabModel);
// `wahModel` to the `fxModel` of the wah block (category 6).
std::optional<std::uint8_t> recordWahModel(std::uint8_t wahModel);
// `reverbModel` to the `fxModel` of the reverb block (category 4).
std::optional<std::uint8_t> recordReverbModel(std::uint8_t reverbModel);

struct EffectType {
    std::uint8_t category;
    std::uint8_t model;
    bool operator==(const EffectType &) const = default;
};
// An effect slot's `model` (slot 1..3) to a category and model: the slot's tables are consulted
// in their order and the first that holds the code decides.
std::optional<EffectType> recordSlotEffect(int slot, std::uint8_t code);

// The cab table itself, which the other direction reads backwards (in table order).
std::span<const CodePair> cabCodeTable();
inline constexpr int kCompactAmpModels = 30;

} // namespace pm::translate
