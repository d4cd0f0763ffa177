// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values an edit pass writes into every record of a file, each optional: a field that is not
// set keeps what each record holds. Also the input codes that stand in for inputs a model lacks.

#include <cstdint>
#include <optional>

namespace pm {

// A cab choice: a cab model, or "No Cab", which switches the cab off and keeps its model byte.
struct CabChoice {
    bool noCab = false;
    std::uint8_t model = 0;

    static CabChoice none() { return CabChoice{true, 0}; }
    static CabChoice of(std::uint8_t model) { return CabChoice{false, model}; }
    bool operator==(const CabChoice &) const = default;
};

struct EditValues {
    std::optional<std::uint8_t> amp1{};
    std::optional<CabChoice> cab1{};
    std::optional<std::uint8_t> mic1{};
    std::optional<std::uint8_t> amp2{};
    std::optional<CabChoice> cab2{};
    std::optional<std::uint8_t> mic2{};
    std::optional<std::uint8_t> source1{};   // input 1 code
    std::optional<std::uint8_t> source2{};   // input 2 code
    std::optional<std::uint8_t> impedance{}; // guitar input impedance byte

    bool any() const
    {
        return amp1 || cab1 || mic1 || amp2 || cab2 || mic2 || source1 || source2 || impedance;
    }
    bool operator==(const EditValues &) const = default;
};

// Input codes: the target model's inputs, used where a converted or translated record holds an
// input code the target's input family has no counterpart for.
struct InputSelection {
    std::uint8_t source1 = 1;
    std::uint8_t source2 = 0;
    std::uint8_t impedance = 0;
    bool operator==(const InputSelection &) const = default;
};

enum class AmpDirection { None, AmpToPreAmp, PreAmpToAmp };

} // namespace pm
