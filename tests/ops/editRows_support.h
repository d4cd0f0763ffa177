// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The edit tests' rows say which fields are written (EditFields) and their values (EditSelection,
// InputSelection), as the window holds them; toEditValues gives the values the edit pass takes.

#include "ops/editValues.h"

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
};

struct EditFields {
    bool amp1 = false;
    bool cab1 = false;
    bool mic1 = false;
    bool amp2 = false;
    bool cab2 = false;
    bool mic2 = false;
    bool inputs = false;
};

inline EditValues toEditValues(const EditSelection &e, const InputSelection &in, const EditFields &f)
{
    auto cab = [](bool noCab, std::uint8_t model) { return noCab ? CabChoice::none() : CabChoice::of(model); };
    EditValues v;
    if (f.amp1)
        v.amp1 = e.amp1;
    if (f.cab1)
        v.cab1 = cab(e.noCab1, e.cab1);
    if (f.mic1)
        v.mic1 = e.mic1;
    if (f.amp2)
        v.amp2 = e.amp2;
    if (f.cab2)
        v.cab2 = cab(e.noCab2, e.cab2);
    if (f.mic2)
        v.mic2 = e.mic2;
    if (f.inputs) {
        v.source1 = in.source1;
        v.source2 = in.source2;
        v.impedance = in.impedance;
    }
    return v;
}

} // namespace pm
