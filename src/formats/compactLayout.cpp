// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/compactLayout.h"

#include "formats/byteImage.h"

#include <cmath>
#include <limits>

namespace pm::compact {

namespace {

using image::hexRow;
using image::textRow;

// The new-preset image: every byte not listed here is 0.
constexpr std::array kNewPresetRows{
    hexRow(0, "48 33 45 50"), // "H3EP"
    hexRow(4, "00 00 00 01"),
    hexRow(8, "7D 01 00 25"),
    hexRow(12, "02 01 00 00"),
    hexRow(16, "00 14 00 00"),
    hexRow(20, "01 02"),
    textRow(40, "Default Preset", 16),
    hexRow(57, "80"),
    hexRow(62, "40 00 40 00 40 00 40 00 40 00 40 00"),
    hexRow(74, "1F 03"),
    hexRow(80, "7F FF 12 7B 00 00 7F FF E8 90 0E 2F"),
    hexRow(108, "0A"),
    hexRow(110, "01 04 07 01 04"),
    hexRow(118, "01 02 03 00 04"),
    hexRow(126, "04 05 06"),
    hexRow(134, "07 08 09"),
    hexRow(194, "01"),
};
static_assert(image::rowsValid<kSize>(kNewPresetRows));

constexpr std::array<std::uint8_t, kSize> kNewPresetImage = image::build<kSize>(kNewPresetRows);

// Float-to-integer conversion of NaN or of a value outside the target type is undefined in
// C++. Saturate first (NaN gives 0); inside the range this is plain truncation toward zero.
std::int32_t truncToInt(float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (v < -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::uint32_t truncToUnsigned(float v)
{
    if (std::isnan(v) || v <= -1.0f)
        return 0;
    if (v >= 4294967296.0f)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

} // namespace

qsizetype slotWord(int s, int n)
{
    if (s < 1 || s > 3 || n < 1 || n > 5)
        return -1;
    if (s == 2 && n == 5)
        return 160; // the word at 158 is a fixed 0
    constexpr qsizetype firstWord[] = {140, 150, 162};
    return firstWord[s - 1] + 2 * (n - 1);
}

qsizetype slotModelCopy(int s)
{
    if (s < 1 || s > 3)
        return -1;
    return off::slotModelCopy1 + (s - 1);
}

qsizetype reverbWord(int n)
{
    if (n < 1 || n > 4)
        return -1;
    if (n == 4)
        return 184; // the word at 182 is a fixed 0
    return 176 + 2 * (n - 1);
}

const std::array<std::uint8_t, kSize> &newPresetImage()
{
    return kNewPresetImage;
}

QByteArray newPresetBytes()
{
    const std::array<std::uint8_t, kSize> &image = newPresetImage();
    return QByteArray(reinterpret_cast<const char *>(image.data()), kSize);
}

float wordToFloat(std::uint16_t word)
{
    return static_cast<float>(word) / 32767.0f;
}

std::uint16_t floatToWord(float x)
{
    // The product stays in single precision: for a float holding word / 32767 a wider product
    // truncates to word - 1 for about half of all words.
    const float scaled = x * 32767.0f;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(truncToInt(scaled)) & 0xFFFFu);
}

float thresholdWordToFloat(std::uint16_t word)
{
    const int hi = word >> 8;
    const int lo = word & 0xFF;
    return static_cast<float>((256 - hi) * 256 - lo) / 9704.0f;
}

std::uint16_t floatToThresholdWord(float x)
{
    // Two single-precision steps, product first (kept apart so no fused multiply-add is formed).
    const float scaled = x * 9704.0f;
    const float stored = 65536.0f - scaled;
    // A threshold at or below 0 gives 65536 or more, whose low 16 bits would read back as a
    // threshold far above 1 (0x0000 reads as 6.75): store the nearest word that fits instead.
    const std::uint32_t value = truncToUnsigned(stored);
    return static_cast<std::uint16_t>(value > 0xFFFFu ? 0xFFFFu : value);
}

float levelByteToFloat(std::uint8_t b)
{
    return static_cast<float>(b) / 255.0f;
}

std::uint8_t floatToLevelByte(float x)
{
    const float scaled = x * 255.0f;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(truncToInt(scaled)) & 0xFFu);
}

} // namespace pm::compact
