// SPDX-License-Identifier: GPL-3.0-or-later
// HD 300/400 preset -> one record of the larger models.

#include "formats/bigEndian.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "formats/newRecordImage.h"
#include "translate/codeTables.h"
#include "translate/translate.h"

#include <array>

namespace pm::translate {
namespace {

namespace c = pm::compact;
namespace r = pm::layout::rec;

// Amp words of the preset and the record floats they become, in the order they are written.
struct AmpWordField {
    qsizetype compact;
    qsizetype record;
};
// A preset has a single amp, so only the amp 1 fields of the record are targets; amp 2 keeps what
// the new record image holds.
constexpr AmpWordField kAmpWords[] = {
    {c::off::ampWord1, r::amp1Param(1)},  {c::off::ampWord2, r::amp1Param(2)},
    {c::off::ampWord3, r::amp1Param(3)},  {c::off::ampWord4, r::amp1Param(4)},
    {c::off::ampWord5, r::amp1Param(5)},  {c::off::ampWord6, r::amp1Param(6)},
    {c::off::ampAuxWord1, r::amp1Extra1}, {c::off::ampAuxWord2, r::amp1Extra2},
    {c::off::ampWord11, r::amp1Param(11)}, {c::off::ampWord8, r::amp1Param(8)},
    {c::off::ampWord7, r::amp1Param(7)},  {c::off::ampWord9, r::amp1Param(9)},
    {c::off::ampWord10, r::amp1Param(10)},
};

// Blocks the translation fills: 0 threshold, 1 volume, 2 wah, 3..5 the slots, 6 reverb.
constexpr int kThresholdBlock = 0;
// No preset field feeds this block; writeFixedBlocks gives it a fixed type and switches it on.
constexpr int kVolumeBlock = 1;
constexpr int kWahBlock = 2;
constexpr int kFirstSlotBlock = 3;
constexpr int kReverbBlock = 6;

// The empty effect block as the device writes it: type 02 0D FF FF, "in use" (+11) 0.
constexpr qsizetype kTypeHighModelByte = 2;
constexpr std::uint8_t kEmptyModelHigh = 0xFF;

// The switch bits known here; writeSwitches uses the complement to detect a byte it cannot
// interpret.
constexpr std::uint8_t kSwitchBits =
    c::kSwitchAmpOn | c::kSwitchWahOn | c::kSwitchReverbPost | c::kSwitchThresholdOn;

// Reads the preset and builds the record on top of a new record image, so a field that is not
// written keeps the image's value. It also remembers which blocks received a type. Call
// emptyUntypedBlocks after the last putType, and take at the very end.
class RecordWriter {
public:
    explicit RecordWriter(QByteArrayView src) : src_(src), out_(layout::newRecordBytes()) {}

    // Unchecked read; translateToRecord tests the preset's size before it creates the writer.
    std::uint8_t byte(qsizetype pos) const { return static_cast<std::uint8_t>(src_[pos]); }
    std::uint16_t word(qsizetype pos) const
    {
        // Words are stored high byte first: 0x12 followed by 0x34 reads as 0x1234.
        return static_cast<std::uint16_t>((byte(pos) << 8) | byte(pos + 1));
    }

    void put(qsizetype pos, std::uint8_t v) { be::putU8(out_, pos, v); }
    void putFloat(qsizetype pos, float v) { be::putF32(out_, pos, v); }
    // Stores 0 or 1, not the masked value: a set bit of weight 4 still becomes 1.
    void putBit(qsizetype pos, std::uint8_t value, std::uint8_t bit) { put(pos, (value & bit) ? 1 : 0); }

    // Block types must be written through here. Setting the same bytes with put would leave the
    // block unmarked, and emptyUntypedBlocks would then empty it.
    void putType(int block, std::uint8_t category, std::uint8_t model)
    {
        put(r::fxBlock(block) + r::fxCategory, category);
        put(r::fxBlock(block) + r::fxModel, model);
        typed_[static_cast<std::size_t>(block)] = true;
    }

    // Blocks whose type was not written become empty blocks the device and its editors accept.
    void emptyUntypedBlocks()
    {
        for (int k = 0; k < r::kFxBlocks; ++k) {
            if (typed_[static_cast<std::size_t>(k)])
                continue;
            // Only the type and the in-use byte change; parameters already written to the block
            // stay in place.
            put(r::fxBlock(k) + kTypeHighModelByte, kEmptyModelHigh);
            put(r::fxBlock(k) + r::fxActive, 0);
        }
    }

    // Moves the record out, so the writer must not be used afterwards.
    QByteArray take() { return std::move(out_); }

private:
    QByteArrayView src_;
    QByteArray out_;
    std::array<bool, r::kFxBlocks> typed_{};
};

void writeSwitches(RecordWriter &w)
{
    const std::uint8_t s = w.byte(c::off::switches);
    if (s & ~kSwitchBits)
        return; // a bit this program never sets: keep the image's values
    w.putBit(r::amp1Enable, s, c::kSwitchAmpOn);
    w.putBit(r::fxBlock(kThresholdBlock) + r::fxEnable, s, c::kSwitchThresholdOn);
    w.putType(kThresholdBlock, 0, 17);
    // Only the on-state is set here. The wah's type follows in writeFixedBlocks, once its code is
    // known to have a counterpart.
    w.putBit(r::fxBlock(kWahBlock) + r::fxEnable, s, c::kSwitchWahOn);
    // The switches carry the reverb's placement but no on bit for it, so the block is always
    // enabled.
    w.put(r::fxBlock(kReverbBlock) + r::fxEnable, 1);
    // 5 and 0 lie in the ranges that translateToCompact reads as after and before the amp, so the
    // placement bit survives a round trip.
    w.put(r::fxBlock(kReverbBlock) + r::fxPlacement, (s & c::kSwitchReverbPost) ? 5 : 0);
}

void writeAmpAndCab(RecordWriter &w)
{
    // Any value other than 0 or 1 leaves the image's amp model untouched. A valid flag with an
    // unmapped ampModel writes 0.
    const std::uint8_t preAmp = w.byte(c::off::preAmp);
    if (preAmp == 0 || preAmp == 1)
        w.put(r::amp1Model, recordAmpByte(w.byte(c::off::ampModel), preAmp == 1).value_or(0));

    const std::uint8_t cab = w.byte(c::off::cabModel);
    // 18 means no cab: the cab is disabled, and since the cab table lacks 18, its model becomes 0
    // below. For other codes the enable byte keeps the image's value.
    if (cab == 18)
        w.put(r::cab1Enable, 0);
    w.put(r::cab1Model, recordCabByte(cab).value_or(0));

    for (const AmpWordField &f : kAmpWords)
        w.putFloat(f.record, c::wordToFloat(w.word(f.compact)));

    w.put(r::mic1Model, w.byte(c::off::micModel));
}

void writeFixedBlocks(RecordWriter &w)
{
    const qsizetype threshold = r::fxBlock(kThresholdBlock);
    // The first threshold word has its own scale and needs its own conversion; the second uses the
    // common one.
    w.putFloat(threshold + r::fxParam(1), c::thresholdWordToFloat(w.word(c::off::thresholdWord)));
    w.putFloat(threshold + r::fxParam(2), c::wordToFloat(w.word(c::off::thresholdWord2)));

    const qsizetype volume = r::fxBlock(kVolumeBlock);
    w.put(volume + r::fxEnable, 1);
    w.putType(kVolumeBlock, 7, 4);

    // A wah or reverb code without a counterpart leaves its block empty: a category-6 or -4 block
    // of model 0 is no model the device has.
    const qsizetype wah = r::fxBlock(kWahBlock);
    if (const auto model = recordWahModel(w.byte(c::off::wahModel)))
        w.putType(kWahBlock, 6, *model);
    // Written whether or not the wah got a type; the same holds for the reverb words below.
    w.putFloat(wah + r::fxParam(1), c::levelByteToFloat(w.byte(c::off::wahPosition)));

    const qsizetype reverb = r::fxBlock(kReverbBlock);
    if (const auto model = recordReverbModel(w.byte(c::off::reverbModel)))
        w.putType(kReverbBlock, 4, *model);
    for (int n = 1; n <= 4; ++n)
        w.putFloat(reverb + r::fxParam(n), c::wordToFloat(w.word(c::reverbWord(n))));
}

void writeSlots(RecordWriter &w)
{
    for (int s = 1; s <= 3; ++s) {
        // Slots 1, 2 and 3 land in blocks 3, 4 and 5.
        const int blockIndex = kFirstSlotBlock + s - 1;
        const qsizetype block = r::fxBlock(blockIndex);
        const qsizetype slot = c::slotOffset(s);

        const std::uint8_t flags = w.byte(slot + c::slotFlags);
        // With any other bit set, the image's on-state and placement are kept, while the model and
        // parameters are still translated.
        if ((flags & ~(c::kSlotFlagOn | c::kSlotFlagPost)) == 0) { // 0, 2, 4 or 6
            w.putBit(block + r::fxEnable, flags, c::kSlotFlagOn);
            w.put(block + r::fxPlacement, (flags & c::kSlotFlagPost) ? 5 : 0);
        }
        // The slot number matters because each slot consults its own tables. A code they lack
        // leaves the block untyped, to be emptied at the end.
        if (const auto type = recordSlotEffect(s, w.byte(slot + c::slotModel)))
            w.putType(blockIndex, type->category, type->model);
        for (int n = 1; n <= 5; ++n)
            w.putFloat(block + r::fxParam(n), c::wordToFloat(w.word(c::slotWord(s, n))));
    }
}

} // namespace

std::optional<QByteArray> translateToRecord(QByteArrayView compact)
{
    // Makes the unchecked reads of the writer valid. Bytes beyond the preset's size are ignored.
    if (compact.size() < c::kSize)
        return std::nullopt;
    RecordWriter w(compact);
    for (qsizetype i = 0; i < c::off::nameSize; ++i)
        w.put(r::name + i, w.byte(c::off::name + i));
    writeSwitches(w);
    writeAmpAndCab(w);
    writeFixedBlocks(w);
    writeSlots(w);
    // Must come after all the writers above: a block typed later would already have been marked
    // empty.
    w.emptyUntypedBlocks();
    return w.take();
}

} // namespace pm::translate
