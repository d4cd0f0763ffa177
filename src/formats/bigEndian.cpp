// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bigEndian.h"

#include <bit>

namespace pm::be {

namespace {

// True when `width` bytes starting at `pos` lie inside a buffer of `size` bytes.
bool fits(qsizetype size, qsizetype pos, qsizetype width)
{
    // Compares against size - width rather than adding to pos, so a huge pos cannot overflow. With
    // size 4 and width 2, pos 2 fits and pos 3 does not.
    return pos >= 0 && width <= size && pos <= size - width;
}

// Does no bounds check, so callers call fits() first; width is at most 4, or the leading bytes are
// shifted out. Bytes 12 34 give 0x12, then 0x1234. The cast to unsigned stops a byte such as 0x80
// from being sign-extended over the higher bits.
std::uint32_t readUnsigned(QByteArrayView bytes, qsizetype pos, qsizetype width)
{
    std::uint32_t v = 0;
    for (qsizetype i = 0; i < width; ++i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes[pos + i]);
    return v;
}

// Fills from the last byte backwards, taking the low 8 bits of v each time: 0x1234 at width 2
// stores 34, then 12 before it. The buffer never grows.
bool writeUnsigned(QByteArray &bytes, qsizetype pos, qsizetype width, std::uint32_t v)
{
    if (!fits(bytes.size(), pos, width))
        return false;
    // Fetched after the bounds check, since the non-const data() detaches a shared QByteArray,
    // which a refused write need not do.
    char *data = bytes.data();
    for (qsizetype i = width - 1; i >= 0; --i) {
        data[pos + i] = static_cast<char>(v & 0xFFu);
        v >>= 8;
    }
    return true;
}

} // namespace

std::optional<std::uint8_t> u8(QByteArrayView bytes, qsizetype pos)
{
    if (!fits(bytes.size(), pos, 1))
        return std::nullopt;
    return static_cast<std::uint8_t>(readUnsigned(bytes, pos, 1));
}

std::optional<std::uint16_t> u16(QByteArrayView bytes, qsizetype pos)
{
    if (!fits(bytes.size(), pos, 2))
        return std::nullopt;
    return static_cast<std::uint16_t>(readUnsigned(bytes, pos, 2));
}

std::optional<std::uint32_t> u32(QByteArrayView bytes, qsizetype pos)
{
    if (!fits(bytes.size(), pos, 4))
        return std::nullopt;
    return readUnsigned(bytes, pos, 4);
}

std::optional<float> f32(QByteArrayView bytes, qsizetype pos)
{
    const std::optional<std::uint32_t> bits = u32(bytes, pos);
    if (!bits)
        return std::nullopt;
    return floatFromBits(*bits);
}

bool putU8(QByteArray &bytes, qsizetype pos, std::uint8_t v)
{
    return writeUnsigned(bytes, pos, 1, v);
}

bool putU16(QByteArray &bytes, qsizetype pos, std::uint16_t v)
{
    return writeUnsigned(bytes, pos, 2, v);
}

bool putU32(QByteArray &bytes, qsizetype pos, std::uint32_t v)
{
    return writeUnsigned(bytes, pos, 4, v);
}

bool putF32(QByteArray &bytes, qsizetype pos, float v)
{
    return writeUnsigned(bytes, pos, 4, floatBits(v));
}

// Copies the bit pattern, not the numeric value: 1.0f gives 0x3F800000, stored by putF32 as 3F 80
// 00 00.
std::uint32_t floatBits(float v)
{
    static_assert(sizeof(float) == sizeof(std::uint32_t));
    return std::bit_cast<std::uint32_t>(v);
}

float floatFromBits(std::uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

} // namespace pm::be
