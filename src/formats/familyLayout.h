// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Layout of the preset, setlist and bundle files of the five larger models: sizes, where each
// record and header lies, the identification bytes of each model, and the record fields the
// operations read and write.

#include "model/deviceVariant.h"

#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

namespace pm::layout {

inline constexpr qsizetype kRecordSize = 4136;
inline constexpr qsizetype kPresetSize = 4136;
inline constexpr qsizetype kSetlistHeaderSize = 56;
inline constexpr qsizetype kSetlistRecords = 64;
inline constexpr qsizetype kSetlistSize = 264760;
inline constexpr qsizetype kBundleHeaderSize = 40;
inline constexpr qsizetype kBundleSetlists = 8;
inline constexpr qsizetype kBundleSize = 2118120;

qsizetype fileSize(FileKind k);
qsizetype recordCount(FileKind k); // 1, 512, 64

// Offsets of every record of a kind, in file order: {0}; {56 + 4136 r}; {96 + 264760 s + 4136 r}.
const std::vector<qsizetype> &recordOffsets(FileKind k);
// Offsets of the headers: none; {0}; {0, 40 + 264760 s}.
const std::vector<qsizetype> &headerOffsets(FileKind k);

// Record field offsets (within a record).
namespace rec {
inline constexpr qsizetype signature = 0; // 4 bytes
inline constexpr qsizetype modelCode = 11;
inline constexpr qsizetype presetByte12 = 12; // preset files only
inline constexpr qsizetype presetByte13 = 13; // preset files only
inline constexpr qsizetype modelTagA = 19;
inline constexpr qsizetype modelTagB = 20;
inline constexpr qsizetype modelTagC = 21;
inline constexpr qsizetype name = 40;     // 32 bytes, space padded
inline constexpr qsizetype nameSize = 32;
inline constexpr qsizetype amp1Block = 80;
inline constexpr qsizetype amp1Model = 83;
inline constexpr qsizetype amp1Enable = 88;
inline constexpr qsizetype amp2Block = 336;
inline constexpr qsizetype amp2Model = 339;
inline constexpr qsizetype amp2Enable = 344;
inline constexpr qsizetype dualAmp = 347;
inline constexpr qsizetype cab1Block = 592;
inline constexpr qsizetype cab1Model = 595;
inline constexpr qsizetype cab1Enable = 603;
inline constexpr qsizetype cab2Block = 848;
inline constexpr qsizetype cab2Model = 851;
inline constexpr qsizetype cab2Enable = 859;
inline constexpr qsizetype guitarInZ = 3578;
inline constexpr qsizetype mic1Model = 4128;
inline constexpr qsizetype mic2Model = 4129;
inline constexpr qsizetype input1Source = 4134;
inline constexpr qsizetype input2Source = 4135;
// Amp parameter floats: n = 1..11.
constexpr qsizetype amp1Param(int n) { return 80 + 20 * n; }
constexpr qsizetype amp2Param(int n) { return 336 + 20 * n; }
inline constexpr qsizetype amp1Extra1 = 3444;
inline constexpr qsizetype amp1Extra2 = 3492;
inline constexpr qsizetype amp2Extra1 = 3452;
inline constexpr qsizetype amp2Extra2 = 3496;
// Effect blocks k = 0..7, 256 bytes each.
inline constexpr int kFxBlocks = 8;
inline constexpr qsizetype kBlockSize = 256;
constexpr qsizetype fxBlock(int k) { return 1104 + 256 * k; }
inline constexpr qsizetype fxCategory = 1;  // within a block
inline constexpr qsizetype fxModel = 3;
inline constexpr qsizetype fxPlacement = 5;
inline constexpr qsizetype fxEnable = 8;
inline constexpr qsizetype fxActive = 11;
constexpr qsizetype fxParam(int n) { return 20 * n; } // n = 1..5
// The leading byte of an effect block's type word, and the categories of the reverb and wah
// blocks that a translated HD 300/400 preset fills.
inline constexpr std::uint8_t kEffectGroup = 0x02;
inline constexpr std::uint8_t kReverbCategory = 4;
inline constexpr std::uint8_t kWahCategory = 6;
} // namespace rec

// Header field offsets (bundle header and setlist headers).
namespace hdr {
inline constexpr qsizetype modelTagA = 11;
inline constexpr qsizetype modelTagB = 12;
inline constexpr qsizetype modelTagC = 13;
inline constexpr qsizetype modelCode = 23;
} // namespace hdr

struct ModelIdentity {
    std::uint8_t modelCode;
    std::uint8_t modelTagA;
    std::uint8_t modelTagB;
    std::uint8_t modelTagC;
    std::uint8_t presetByte12;
    std::uint8_t presetByte13;
};
// The identity of a family model; nullopt for HD 300 / HD 400.
std::optional<ModelIdentity> identity(DeviceVariant v);

// One identification position of a file and the value a model puts there.
struct IdPosition {
    qsizetype pos;
    enum Field : std::uint8_t { ModelCode, TagA, TagB, TagC, Byte12, Byte13 } field;
};
// Every identification position of a kind, in file order (6, 260 or 2084 of them).
const std::vector<IdPosition> &identificationPositions(FileKind k);
std::uint8_t identityValue(const ModelIdentity &id, IdPosition::Field f);

// The family model whose identity every identification position inside `bytes` holds, or nullopt.
std::optional<DeviceVariant> identifyModel(QByteArrayView bytes, FileKind k);

} // namespace pm::layout
