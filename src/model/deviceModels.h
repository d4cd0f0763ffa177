// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The amp, cab and effect models of the HD 500 family devices, keyed by the 32-bit type word
// that opens each 256-byte block of a device dump. Constant data compiled into the program.

#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pm {

struct DeviceModel {
    std::uint32_t type;   // e.g. 0x00070005 (amp), 0x01070000 (cab), 0x0204001E (effect)
    const char *group;    // "amp", "cab" or "pedal"
    const char *category; // effect category ("Delay", "Reverb", ...); empty for amps and cabs
    const char *name;     // the device's own name, UTF-8
};

inline constexpr std::uint32_t kEmptyAmpOrCabType = 0x0007FFFFu;
inline constexpr std::uint32_t kEmptyEffectType = 0x020DFFFFu;

// Every known model, amps first, then cabs, then effects.
std::span<const DeviceModel> deviceModels();

// The model of a type word; nullopt for an unknown word. The empty amp and the empty cab share
// 0x0007FFFF: this lookup gives the amp ("Amp Disabled"); ask with a group to get the cab.
std::optional<DeviceModel> deviceModel(std::uint32_t type);
std::optional<DeviceModel> deviceModel(std::uint32_t type, std::string_view group);

// 0x0007FFFF (no amp or cab) and 0x020DFFFF (no effect).
bool isEmptyBlockType(std::uint32_t type);

// The type word of a block: its first four bytes, big-endian; nullopt if it has fewer.
std::optional<std::uint32_t> blockType(QByteArrayView block);

} // namespace pm
