// SPDX-License-Identifier: GPL-3.0-or-later
// Record of the larger models -> every HD 300/400 preset it yields.

#include "formats/bigEndian.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "translate/effectMapping.h"
#include "translate/translate.h"

#include <array>

namespace pm::translate {
namespace {

namespace c = pm::compact;
namespace r = pm::layout::rec;

// Amp words of the preset and the floats of amp 1 and amp 2 they come from, in writing order.
struct AmpWordField {
    // All three members are byte positions: two in the record, one in the preset.
    qsizetype amp1;
    qsizetype amp2;
    qsizetype compact;
};
// clang-format off
constexpr AmpWordField kAmpWords[] = {
    {r::amp1Param(1), r::amp2Param(1), c::off::ampWord1},
    {r::amp1Param(2), r::amp2Param(2), c::off::ampWord2},
    {r::amp1Param(3), r::amp2Param(3), c::off::ampWord3},
    {r::amp1Param(4), r::amp2Param(4), c::off::ampWord4},
    {r::amp1Param(5), r::amp2Param(5), c::off::ampWord5},
    {r::amp1Param(6), r::amp2Param(6), c::off::ampWord6},
    {r::amp1Extra1, r::amp2Extra1, c::off::ampAuxWord1},
    {r::amp1Extra2, r::amp2Extra2, c::off::ampAuxWord2},
    {r::amp1Param(11), r::amp2Param(11), c::off::ampWord11},
    {r::amp1Param(8), r::amp2Param(8), c::off::ampWord8},
    {r::amp1Param(7), r::amp2Param(7), c::off::ampWord7},
    {r::amp1Param(9), r::amp2Param(9), c::off::ampWord9},
    {r::amp1Param(10), r::amp2Param(10), c::off::ampWord10},
};
// clang-format on

// The record fields of one amp path (amp 1 with cab 1 and mic 1, or amp 2 with cab 2 and mic 2).
struct AmpPath {
    qsizetype model;
    qsizetype enable;
    qsizetype cabModel;
    qsizetype cabEnable;
    qsizetype mic;
    // Picks the column of kAmpWords this path reads, so one loop in writeAmpPath serves both amps.
    qsizetype AmpWordField::*word;
};
constexpr AmpPath kAmp1{r::amp1Model, r::amp1Enable, r::cab1Model, r::cab1Enable, r::mic1Model, &AmpWordField::amp1};
constexpr AmpPath kAmp2{r::amp2Model, r::amp2Enable, r::cab2Model, r::cab2Enable, r::mic2Model, &AmpWordField::amp2};

// The cab code written when the record's cab is switched off. recordCabByte has no entry for 18,
// so the opposite direction finds no cab for it.
constexpr std::uint8_t kNoCab = 18;

// Reads fields straight from the record bytes without owning them, so the record must outlive this
// object. byte() does no length check of its own; translateToCompact rejects short records before
// building a Source.
class Source {
public:
    explicit Source(QByteArrayView rec) : rec_(rec) {}
    std::uint8_t byte(qsizetype pos) const { return static_cast<std::uint8_t>(rec_[pos]); }
    // Categories and models are compared as signed values: a stored 0xFF reads as -1, not 255.
    int signedByte(qsizetype pos) const { return static_cast<std::int8_t>(byte(pos)); }
    float real(qsizetype pos) const { return be::f32(rec_, pos).value_or(0.0f); }

private:
    QByteArrayView rec_;
};

void putWord(QByteArray &out, qsizetype pos, float x) { be::putU16(out, pos, c::floatToWord(x)); }

// Writes the amp fields of one path; returns its amp-on state.
bool writeAmpPath(const Source &src, QByteArray &out, const AmpPath &path)
{
    // Every amp, cab and mic field is overwritten whatever it held, which is why the second amp
    // can be written over a copy of a finished preset. The amp-on state is only returned, because
    // it shares the switches byte with flags the effect blocks decide.
    const std::uint8_t amp = src.byte(path.model);
    be::putU8(out, c::off::ampModel, compactAmpModel(amp).value_or(0));
    be::putU8(out, c::off::preAmp, isPreAmpByte(amp) ? 1 : 0);
    // A disabled cab gives 18, while an enabled cab without a counterpart gives 0. The enable byte
    // counts as off only when it is 0.
    const std::uint8_t cab = src.byte(path.cabEnable) == 0 ? kNoCab : compactCabModel(src.byte(path.cabModel)).value_or(0);
    be::putU8(out, c::off::cabModel, cab);
    for (const AmpWordField &f : kAmpWords)
        putWord(out, f.compact, src.real(f.*path.word));
    be::putU8(out, c::off::micModel, src.byte(path.mic));
    return src.byte(path.enable) == 1;
}

// One effect block of the record, classified once and then reused for every combination. The
// threshold effect sets `threshold` and leaves `effect` empty, since classifyEffect returns
// nullopt for it.
struct Block {
    qsizetype offset;
    bool threshold = false;
    std::optional<CompactEffect> effect;
};

// State that the blocks of one combination set for its `switches`.
struct Switches {
    bool wahOn = false;
    bool reverbPost = false;
    bool thresholdOn = false;

    // Builds the whole byte anew, so nothing of the base preset's switches survives. The amp state
    // is a parameter because the two presets of a dual-amp record share the other three flags but
    // not this one.
    std::uint8_t byte(bool ampOn) const
    {
        return static_cast<std::uint8_t>((ampOn ? c::kSwitchAmpOn : 0) | (wahOn ? c::kSwitchWahOn : 0) |
                                         (reverbPost ? c::kSwitchReverbPost : 0) |
                                         (thresholdOn ? c::kSwitchThresholdOn : 0));
    }
};

enum class Range { Pre, Post, Other };
Range placementRange(std::uint8_t p)
{
    // 0 to 2 is Pre, 3 to 5 is Post, and anything from 6 to 255 is Other, which callers treat as
    // no usable placement.
    if (p <= 2)
        return Range::Pre;
    if (p <= 5)
        return Range::Post;
    return Range::Other;
}

void writeSlot(const Source &src, QByteArray &out, const Block &b, int slot)
{
    // The block must hold an effect; it is dereferenced unchecked here and in the reverb and wah
    // writers.
    const qsizetype at = c::slotOffset(slot);
    be::putU8(out, at + c::slotModel, b.effect->code);
    // Reads back the byte just written, so this has to follow the line above.
    be::putU8(out, c::slotModelCopy(slot), be::u8(out, at + c::slotModel).value_or(0));

    // The effect's on-state is its +8 byte, the one the translation into the family writes.
    const std::uint8_t on = src.byte(b.offset + r::fxEnable);
    const Range range = placementRange(src.byte(b.offset + r::fxPlacement));
    // Both flags share one byte, so it is written only when on-state and placement are both
    // usable. On 1 with placement 4 sets On and Post; on 2, or placement 6, leaves the base
    // preset's flags.
    if ((on == 0 || on == 1) && range != Range::Other) {
        const std::uint8_t flags = (on == 1 ? c::kSlotFlagOn : 0) | (range == Range::Post ? c::kSlotFlagPost : 0);
        be::putU8(out, at + c::slotFlags, flags);
    }
    for (int n = 1; n <= 5; ++n)
        putWord(out, c::slotWord(slot, n), src.real(b.offset + r::fxParam(n)));
}

void writeReverb(const Source &src, QByteArray &out, const Block &b, Switches &sw)
{
    be::putU8(out, c::off::reverbModel, b.effect->code);
    const Range range = placementRange(src.byte(b.offset + r::fxPlacement));
    if (range != Range::Other)
        sw.reverbPost = range == Range::Post;
    for (int n = 1; n <= 4; ++n)
        putWord(out, c::reverbWord(n), src.real(b.offset + r::fxParam(n)));
}

void writeWah(const Source &src, QByteArray &out, const Block &b, Switches &sw)
{
    be::putU8(out, c::off::wahModel, b.effect->code);
    // The first parameter is stored as a single level byte, unlike the words of the other effects.
    be::putU8(out, c::off::wahPosition, c::floatToLevelByte(src.real(b.offset + r::fxParam(1))));
    sw.wahOn = true;
}

QString suffixOf(const std::array<int, kEffectKinds> &index)
{
    // One character per kind, in EffectKind order: indices 1, 2, 0, 1, 0 give "12010".
    QString s;
    for (int i : index)
        s += QChar(u'0' + i);
    return s;
}

} // namespace

std::vector<CompactOutput> translateToCompact(QByteArrayView record, CompactVariant variant,
                                              std::span<const EffectReplacement> replacements)
{
    // This length check is what allows the unchecked reads through Source below.
    if (record.size() < layout::kRecordSize)
        return {};
    const Source src(record);

    // Name and first amp are the same in every output, so they are written once here and each
    // combination starts from a copy.
    QByteArray base = c::newPresetBytes();
    for (qsizetype i = 0; i < c::off::nameSize; ++i)
        be::putU8(base, c::off::name + i, src.byte(r::name + i));
    const bool ampOn = writeAmpPath(src, base, kAmp1);

    std::array<Block, r::kFxBlocks> blocks{};
    std::array<int, kEffectKinds> counts{};
    for (int k = 0; k < r::kFxBlocks; ++k) {
        Block &b = blocks[static_cast<std::size_t>(k)];
        b.offset = r::fxBlock(k);
        const int category = src.signedByte(b.offset + r::fxCategory);
        const int model = src.signedByte(b.offset + r::fxModel);
        b.threshold = category == kThresholdCategory && model == kThresholdModel;
        b.effect = classifyEffect(category, model, variant, replacements);
        // Counts how many blocks compete for each destination. The preset has room for one per
        // kind, so two slot 1 and three slot 2 effects yield 2 x 3 = 6 presets, or 12 with a dual
        // amp.
        if (b.effect)
            ++counts[static_cast<std::size_t>(b.effect->kind)];
    }

    const bool dualAmp = src.byte(r::dualAmp) == 1;
    std::vector<CompactOutput> outputs;

    // Every tuple of indices, slot 1 outermost, wah innermost; a kind without effects takes 0.
    std::array<int, kEffectKinds> index{};
    // Indices count from 1 within a kind, leaving 0 free to mean that the kind has no effect.
    for (int i = 0; i < kEffectKinds; ++i)
        index[static_cast<std::size_t>(i)] = counts[static_cast<std::size_t>(i)] > 0 ? 1 : 0;
    for (;;) {
        QByteArray out = base;
        // reverbPost is state of this combination: a reverb whose placement lies outside both
        // ranges keeps the base preset's placement rather than that of an earlier combination.
        Switches sw;
        std::array<int, kEffectKinds> running{1, 1, 1, 1, 1};
        // The record's block number used for each kind, counted from 0; -1 where the combination
        // has none.
        std::array<int, kEffectKinds> held{-1, -1, -1, -1, -1};
        for (const Block &b : blocks) {
            if (b.threshold) {
                // The threshold effect takes no part in the choice, so it goes into every
                // combination. With several such blocks the last one wins.
                be::putU16(out, c::off::thresholdWord, c::floatToThresholdWord(src.real(b.offset + r::fxParam(1))));
                putWord(out, c::off::thresholdWord2, src.real(b.offset + r::fxParam(2)));
                sw.thresholdOn = true;
            }
            if (!b.effect)
                continue;
            const auto kind = static_cast<std::size_t>(b.effect->kind);
            // Compares first, then counts the block. With index 2, the first block of the kind
            // compares 1 and is skipped, the second compares 2 and is written, and a third
            // compares 3 and is skipped.
            if (running[kind]++ != index[kind])
                continue;
            held[kind] = int((b.offset - r::fxBlock(0)) / r::kBlockSize);
            switch (b.effect->kind) {
            case EffectKind::Slot1: writeSlot(src, out, b, 1); break;
            case EffectKind::Slot2: writeSlot(src, out, b, 2); break;
            case EffectKind::Slot3: writeSlot(src, out, b, 3); break;
            case EffectKind::Reverb: writeReverb(src, out, b, sw); break;
            case EffectKind::Wah: writeWah(src, out, b, sw); break;
            }
        }
        // Has to wait until the block loop ends, since the blocks set the wah, reverb and
        // threshold flags.
        be::putU8(out, c::off::switches, sw.byte(ampOn));
        const QString suffix = suffixOf(index);

        if (dualAmp) {
            // Copied before `out` is moved into the results below. The effects stay the same and
            // only the amp fields and the switches byte change.
            QByteArray second = out;
            const bool amp2On = writeAmpPath(src, second, kAmp2);
            be::putU8(second, c::off::switches, sw.byte(amp2On));
            outputs.push_back({suffix, std::move(out), held, false});
            outputs.push_back({suffix + QLatin1String("2ndAmp"), std::move(second), held, true});
        } else {
            outputs.push_back({suffix, std::move(out), held, false});
        }

        // Next tuple: advance the innermost kind that has room, reset the ones inside it.
        int i = kEffectKinds - 1;
        // Counts like an odometer. With counts 2, 0, 1, 0, 2 the suffixes run 10101, 10102, 20101,
        // 20102.
        for (; i >= 0; --i) {
            auto &v = index[static_cast<std::size_t>(i)];
            if (v < counts[static_cast<std::size_t>(i)]) {
                ++v;
                break;
            }
            v = counts[static_cast<std::size_t>(i)] > 0 ? 1 : 0;
        }
        // Every kind has wrapped round, so all tuples are done. A record without any effects
        // passes through once and still yields a preset, with suffix "00000".
        if (i < 0)
            break;
    }
    return outputs;
}

} // namespace pm::translate
