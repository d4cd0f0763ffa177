// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 200-byte HD 300/400 preset, its new-preset image, and the parameter codecs.

#include <QByteArray>
#include <array>
#include <cstdint>

namespace pm::compact {

inline constexpr qsizetype kSize = 200;
// Every preset opens with these four bytes.
inline constexpr char kMagic[] = "H3EP";
inline constexpr qsizetype kMagicSize = 4;

namespace off {
inline constexpr qsizetype magic = 0;     // "H3EP"
inline constexpr qsizetype name = 40;     // 16 bytes
inline constexpr qsizetype nameSize = 16;
inline constexpr qsizetype switches = 57;
inline constexpr qsizetype ampModel = 59;
inline constexpr qsizetype cabModel = 61;
inline constexpr qsizetype ampWord1 = 62;
inline constexpr qsizetype ampWord2 = 64;
inline constexpr qsizetype ampWord3 = 66;
inline constexpr qsizetype ampWord4 = 68;
inline constexpr qsizetype ampWord6 = 70;
inline constexpr qsizetype ampWord5 = 72;
inline constexpr qsizetype micModel = 76;
inline constexpr qsizetype preAmp = 77;
inline constexpr qsizetype ampAuxWord1 = 78;
inline constexpr qsizetype ampAuxWord2 = 80;
inline constexpr qsizetype thresholdWord = 88;
inline constexpr qsizetype thresholdWord2 = 90;
inline constexpr qsizetype ampWord7 = 92;
inline constexpr qsizetype ampWord8 = 94;
inline constexpr qsizetype ampWord9 = 96;
inline constexpr qsizetype ampWord10 = 98;
inline constexpr qsizetype ampWord11 = 100;
inline constexpr qsizetype reverbModel = 108;
inline constexpr qsizetype wahModel = 109;
inline constexpr qsizetype slotModelCopy1 = 110;
inline constexpr qsizetype slotModelCopy2 = 111;
inline constexpr qsizetype slotModelCopy3 = 112;
inline constexpr qsizetype fxSlot1 = 114;
inline constexpr qsizetype fxSlot2 = 122;
inline constexpr qsizetype fxSlot3 = 130;
inline constexpr qsizetype wahPosition = 186;
} // namespace off

// Bits of `switches`.
inline constexpr std::uint8_t kSwitchAmpOn = 0x80;
inline constexpr std::uint8_t kSwitchWahOn = 0x40;
inline constexpr std::uint8_t kSwitchReverbPost = 0x08;
inline constexpr std::uint8_t kSwitchThresholdOn = 0x01;

// Effect slot s = 1..3: start, and offsets within it.
constexpr qsizetype slotOffset(int s) { return 114 + 8 * (s - 1); }
inline constexpr qsizetype slotFlags = 0;
inline constexpr qsizetype slotModel = 3;
inline constexpr std::uint8_t kSlotFlagOn = 0x04;
inline constexpr std::uint8_t kSlotFlagPost = 0x02;
inline constexpr int kSlots = 3;
// The `cabModel` code of a preset without a cab.
inline constexpr std::uint8_t kNoCabCode = 18;
// Offset of parameter word n = 1..5 of slot s = 1..3 (slot 2's fifth word is at 160).
// These three give -1 for an argument outside its range: an offset every accessor refuses.
qsizetype slotWord(int s, int n);
qsizetype slotModelCopy(int s); // 110, 111, 112
// Reverb parameter word n = 1..4: 176, 178, 180, 184.
qsizetype reverbWord(int n);

// The 200-byte image every new HD 300/400 preset starts from.
const std::array<std::uint8_t, kSize> &newPresetImage();
QByteArray newPresetBytes();

// Codecs (single precision, as the device's editors compute them). Where the float-to-integer
// step would be undefined (NaN, or a value outside the integer type) it saturates first: NaN
// gives 0, too large gives the type's maximum, too small its minimum; then the low bits are kept.
float wordToFloat(std::uint16_t word);                  // word / 32767.0f
std::uint16_t floatToWord(float x);                     // (int)(x * 32767), low 16 bits
float thresholdWordToFloat(std::uint16_t word);         // ((256 - hi) * 256 - lo) / 9704.0f
std::uint16_t floatToThresholdWord(float x);            // (unsigned)(65536 - x * 9704), at most 0xFFFF
float levelByteToFloat(std::uint8_t b);                 // b / 255.0f
std::uint8_t floatToLevelByte(float x);                 // (int)(x * 255), low 8 bits

} // namespace pm::compact
