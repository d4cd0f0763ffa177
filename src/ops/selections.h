#pragma once
// The values the editors write: amp, cab and mic of both amps, and the inputs. They are read
// from the window's boxes of all five larger-model tabs (see run/selections.h) and kept for the
// window's lifetime.

#include <cstdint>

namespace pm {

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

struct InputSelection {
    std::uint8_t source1 = 1;
    std::uint8_t source2 = 0;
    std::uint8_t impedance = 0;
    bool operator==(const InputSelection &) const = default;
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

enum class AmpDirection { None, AmpToPreAmp, PreAmpToAmp };

} // namespace pm
