// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --input1, --input2 and --inz, which convert and edit both take: names of MODEL's input lists.

#include "cli/command.h"
#include "model/deviceVariant.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pm::cli {

std::vector<Option> inputOptions(const QString &input1, const QString &input2, const QString &inz);

// The codes the options name, each unset where its option is not given; nullopt on an error.
struct InputCodes {
    std::optional<std::uint8_t> source1;
    std::optional<std::uint8_t> source2;
    std::optional<std::uint8_t> impedance;
    bool any() const { return source1 || source2 || impedance; }
};
std::optional<InputCodes> readInputCodes(const CommandLine &line, DeviceVariant model, UsageError &error);

} // namespace pm::cli
