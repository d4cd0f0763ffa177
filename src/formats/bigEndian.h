// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Big-endian helpers over byte buffers. Every accessor takes the buffer and an offset and
// checks the bounds itself: a read past the end yields nullopt, a write past the end does nothing
// and returns false.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace pm::be {

std::optional<std::uint8_t> u8(QByteArrayView bytes, qsizetype pos);
std::optional<std::uint16_t> u16(QByteArrayView bytes, qsizetype pos);
std::optional<std::uint32_t> u32(QByteArrayView bytes, qsizetype pos);
// IEEE single precision, most significant byte first.
std::optional<float> f32(QByteArrayView bytes, qsizetype pos);

bool putU8(QByteArray &bytes, qsizetype pos, std::uint8_t v);
bool putU16(QByteArray &bytes, qsizetype pos, std::uint16_t v);
bool putU32(QByteArray &bytes, qsizetype pos, std::uint32_t v);
bool putF32(QByteArray &bytes, qsizetype pos, float v);

// Raw conversions, for code that already holds the four bytes.
std::uint32_t floatBits(float v);
float floatFromBits(std::uint32_t bits);

} // namespace pm::be
