// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The input codes a model's presets start from: input 1, input 2 and the guitar impedance that a
// Run uses for the target where no other choice is made.

#include "model/deviceVariant.h"
#include "ops/editValues.h"

namespace pm {

inline InputSelection defaultInputs(DeviceVariant model)
{
    switch (model) {
    case DeviceVariant::Desktop:
        return InputSelection{1, 0, 0};
    case DeviceVariant::Hd500:
    case DeviceVariant::Hd500X:
        return InputSelection{1, 8, 0};
    case DeviceVariant::Pro:
    case DeviceVariant::ProX:
        return InputSelection{1, 4, 0};
    case DeviceVariant::Hd300:
    case DeviceVariant::Hd400:
        break;
    }
    return InputSelection{};
}

} // namespace pm
