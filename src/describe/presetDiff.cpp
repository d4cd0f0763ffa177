// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/presetDiff.h"

#include "describe/fileDescription.h"
#include "formats/bigEndian.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "model/catalogue.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace pm::describe {

namespace {

namespace rec = layout::rec;
namespace cat = catalogue;

// The layout sizes are signed; `std::array` and the `KnownBytes` template need them unsigned.
constexpr std::size_t kRecord = std::size_t(layout::kRecordSize);
constexpr std::size_t kCompact = std::size_t(compact::kSize);
constexpr int kAmpParameters = 11;
constexpr int kEffectParameters = 5;
constexpr qsizetype kFloatSize = 4;
constexpr qsizetype kWordSize = 2;

// ---- Which bytes the compared fields hold

template <std::size_t N>
struct KnownBytes {
    // One flag per byte of a layout, false until marked. A differing byte that is still false is
    // reported by `otherBytes` as a bare range, so a field newly compared by the diff functions
    // must be marked here as well, or it is told twice.
    std::array<bool, N> known{};
    // Marks the half-open range [offset, offset + length). There is no bounds check: the range
    // must lie within N.
    constexpr void mark(qsizetype offset, qsizetype length = 1)
    {
        for (qsizetype i = offset; i < offset + length; ++i)
            known[std::size_t(i)] = true;
    }
    bool operator[](qsizetype i) const { return known[std::size_t(i)]; }
};

// The fields of a record; a record of a preset file also holds identification bytes at 12 and 13.
constexpr KnownBytes<kRecord> recordFields(bool presetFile)
{
    KnownBytes<kRecord> k;
    for (qsizetype pos : {rec::modelCode, rec::modelTagA, rec::modelTagB, rec::modelTagC})
        k.mark(pos);
    if (presetFile) {
        k.mark(rec::presetByte12);
        k.mark(rec::presetByte13);
    }
    k.mark(rec::name, rec::nameSize);
    // Positions within the amp 2 block are worked out from those of amp 1: the distance of a field
    // from `amp1Block` is added to either block's start. This relies on both blocks having the
    // same inner layout; the cabs below do likewise.
    for (qsizetype block : {rec::amp1Block, rec::amp2Block}) {
        k.mark(block, kFloatSize); // the type word, whose low byte is the amp's model byte
        k.mark(block + (rec::amp1Enable - rec::amp1Block));
        for (int n = 1; n <= kAmpParameters; ++n)
            k.mark(block + (rec::amp1Param(n) - rec::amp1Block), kFloatSize);
    }
    k.mark(rec::dualAmp);
    for (qsizetype pos : {rec::amp1Extra1, rec::amp1Extra2, rec::amp2Extra1, rec::amp2Extra2})
        k.mark(pos, kFloatSize);
    for (qsizetype block : {rec::cab1Block, rec::cab2Block}) {
        k.mark(block, kFloatSize);
        k.mark(block + (rec::cab1Enable - rec::cab1Block));
    }
    for (int b = 0; b < rec::kFxBlocks; ++b) {
        const qsizetype block = rec::fxBlock(b);
        k.mark(block, kFloatSize);
        k.mark(block + rec::fxPlacement);
        k.mark(block + rec::fxEnable);
        k.mark(block + rec::fxActive);
        for (int n = 1; n <= kEffectParameters; ++n)
            k.mark(block + rec::fxParam(n), kFloatSize);
    }
    for (qsizetype pos : {rec::guitarInZ, rec::mic1Model, rec::mic2Model, rec::input1Source, rec::input2Source})
        k.mark(pos);
    return k;
}

// Both tables are built once, on the first call, and shared by every comparison after that; the
// returned reference stays valid for the life of the program.
const KnownBytes<kRecord> &knownInRecord(bool presetFile)
{
    static const KnownBytes<kRecord> preset = recordFields(true);
    static const KnownBytes<kRecord> other = recordFields(false);
    return presetFile ? preset : other;
}

// A parameter of an HD 300/400 preset: its offset and whether it is a threshold word.
struct CompactParameter {
    // The flag chooses the conversion in `wordParameters`: a threshold word is turned into a
    // number by another function than the other words, so the two kinds must not be mixed up in a
    // list.
    qsizetype offset;
    bool threshold = false;
};

// The amp's words in parameter order, then its two further words.
constexpr std::array<qsizetype, 13> kCompactAmpWords{
    compact::off::ampWord1,   compact::off::ampWord2,  compact::off::ampWord3,  compact::off::ampWord4,
    compact::off::ampWord5,   compact::off::ampWord6,  compact::off::ampWord7,  compact::off::ampWord8,
    compact::off::ampWord9,   compact::off::ampWord10, compact::off::ampWord11, compact::off::ampAuxWord1,
    compact::off::ampAuxWord2};
// Kept apart from the amp's words because these two need the threshold conversion when their
// values are shown.
constexpr std::array<qsizetype, 2> kCompactThresholdWords{compact::off::thresholdWord, compact::off::thresholdWord2};
constexpr int kReverbWords = 4;

KnownBytes<kCompact> compactFields()
{
    namespace off = compact::off;
    KnownBytes<kCompact> k;
    k.mark(off::magic, compact::kMagicSize);
    k.mark(off::name, off::nameSize);
    for (qsizetype pos : {off::switches, off::ampModel, off::cabModel, off::micModel, off::preAmp, off::reverbModel,
                          off::wahModel, off::wahPosition})
        k.mark(pos);
    for (qsizetype pos : kCompactAmpWords)
        k.mark(pos, kWordSize);
    for (qsizetype pos : kCompactThresholdWords)
        k.mark(pos, kWordSize);
    // Slots and their words are numbered from 1 in the layout functions. The model byte and its
    // copy are both marked, since the layout holds a slot's model in two places.
    for (int s = 1; s <= compact::kSlots; ++s) {
        k.mark(compact::slotOffset(s) + compact::slotFlags);
        k.mark(compact::slotOffset(s) + compact::slotModel);
        k.mark(compact::slotModelCopy(s));
        for (int n = 1; n <= kEffectParameters; ++n)
            k.mark(compact::slotWord(s, n), kWordSize);
    }
    for (int n = 1; n <= kReverbWords; ++n)
        k.mark(compact::reverbWord(n), kWordSize);
    return k;
}

const KnownBytes<kCompact> &knownInCompact()
{
    static const KnownBytes<kCompact> k = compactFields();
    return k;
}

// The differing bytes of [0, length) that no field holds, as ranges.
template <typename Known>
QList<ByteRange> otherBytes(QByteArrayView a, QByteArrayView b, qsizetype length, const Known &known,
                            qsizetype base = 0)
{
    // Both views must hold at least `length` bytes. `known` is asked with the position inside the
    // views, while the ranges carry `base` on top, so a caller that passes a slice of a file gets
    // file offsets back.
    QList<ByteRange> ranges;
    constexpr qsizetype kStride = 64; // equal stretches are passed over a stride at a time
    for (qsizetype i = 0; i < length; ++i) {
        // The jump is tried at multiples of 64 with a full stride left; a shorter tail goes byte
        // by byte. The step is 63 because the loop adds the last one: from 128 it goes to 191, and
        // `++i` makes it 192.
        if (i % kStride == 0 && i + kStride <= length &&
            std::memcmp(a.data() + i, b.data() + i, std::size_t(kStride)) == 0) {
            i += kStride - 1;
            continue;
        }
        if (a[i] == b[i] || known(i))
            continue;
        // Joins a byte to the range that ends just before it. Differences at 100, 101 and 103 give
        // {100, 2} and {103, 1}: at 101 the last range ends at 101 and grows, at 103 it ends at
        // 102 and a new one starts.
        if (!ranges.isEmpty() && ranges.last().offset + ranges.last().length == base + i)
            ++ranges.last().length;
        else
            ranges.append(ByteRange{base + i, 1});
    }
    return ranges;
}

// ---- Fields

QString byteText(std::uint8_t b)
{
    return QStringLiteral("byte %1").arg(b);
}

// Upper-case hex with a space between bytes: the bytes 0x4D 0x79 read "4D 79".
QString hexBytes(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

QString positionText(std::optional<Placement> p)
{
    // A block can have no placement at all; that is told as a position of its own, so a move into
    // or out of that state shows as a change.
    if (!p)
        return QStringLiteral("no position");
    return *p == Placement::Pre ? QStringLiteral("before the amp") : QStringLiteral("after the amp");
}

// A change of `field` where the names differ; where they agree but the bytes behind them do not,
// both names with their bytes.
void compareField(QList<FieldChange> &out, const QString &field, const QString &a, const QString &b,
                  const QString &rawA, const QString &rawB)
{
    // Enable bytes 1 and 2 both read "on", so they come out as "on (byte 1)" and "on (byte 2)"; 0
    // and 1 come out as "off" and "on" without bytes. A caller that passes empty raw texts has the
    // names alone compared.
    if (a != b)
        out.append(FieldChange{field, a, b});
    else if (rawA != rawB)
        out.append(FieldChange{field, QStringLiteral("%1 (%2)").arg(a, rawA), QStringLiteral("%1 (%2)").arg(b, rawB)});
}

void compareNamed(QList<FieldChange> &out, const QString &field, const NamedByte &a, const NamedByte &b)
{
    compareField(out, field, a.name, b.name, byteText(a.byte), byteText(b.byte));
}

// Parameters stored as floats at `offsets` (within the record) that differ.
QList<ParameterChange> floatParameters(QByteArrayView a, QByteArrayView b, const QList<qsizetype> &offsets)
{
    // The bytes are compared, not the numbers: 0.0 and -0.0 count as a change, and two identical
    // NaN patterns do not. A parameter's number is its place in `offsets` counted from 1, so the
    // order of that list decides what the reader sees.
    QList<ParameterChange> changes;
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        const qsizetype pos = offsets.at(i);
        if (std::memcmp(a.data() + pos, b.data() + pos, std::size_t(kFloatSize)) == 0)
            continue;
        changes.append(ParameterChange{int(i) + 1, pos, be::f32(a, pos).value_or(0), be::f32(b, pos).value_or(0)});
    }
    return changes;
}

void addBlock(QList<BlockChange> &out, const QString &block, const QString &model, QList<ParameterChange> changes)
{
    // A block without changed parameters leaves no entry, so callers need not test the list first.
    if (!changes.isEmpty())
        out.append(BlockChange{block, model, std::move(changes)});
}

// The parameters stand 20 bytes apart, the first at block + 20 and the eleventh at block + 220.
// The two extra words lie elsewhere in the record and are put last, which makes them parameters 12
// and 13.
QList<qsizetype> ampParameterOffsets(qsizetype block, qsizetype extra1, qsizetype extra2)
{
    QList<qsizetype> offsets;
    for (int n = 1; n <= kAmpParameters; ++n)
        offsets << block + 20 * n;
    offsets << extra1 << extra2;
    return offsets;
}

// The identification bytes of a record, as hex.
QString identificationText(QByteArrayView r, bool presetFile)
{
    // The list depends on the kind of file, so texts made with different `presetFile` values have
    // different lengths and cannot be compared; `diffRecord` checks this before it calls.
    QList<qsizetype> positions{rec::modelCode, rec::modelTagA, rec::modelTagB, rec::modelTagC};
    if (presetFile)
        positions = {rec::modelCode, rec::presetByte12, rec::presetByte13,
                     rec::modelTagA, rec::modelTagB,    rec::modelTagC};
    QStringList bytes;
    // Two digits per byte, so that 5 reads "05" and the positions line up. The cast to unsigned
    // keeps a byte of 0x80 or more from becoming a negative number.
    for (qsizetype pos : positions)
        bytes << QString::number(std::uint8_t(r[pos]), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return bytes.join(QLatin1Char(' '));
}

// What one side of a family comparison is: its input family, whether its records are those of a
// preset file.
struct RecordSide {
    // A view, not a copy: the file's bytes must outlive the comparison.
    QByteArrayView bytes;
    InputFamily family = InputFamily::None;
    bool presetFile = false;
};

// Input codes agree when they are equal within one family, and across families when the family
// table takes the one to the other or both name the same source (a code neither family knows is
// named by its number: the same unknown code on both sides is no change either).
bool sameInput(const NamedByte &a, InputFamily fa, const NamedByte &b, InputFamily fb)
{
    // Within one family the code alone decides, even where two codes share a name; `compareInput`
    // then shows that name with both bytes.
    if (fa == fb)
        return a.byte == b.byte;
    // The table is asked in one direction, from the first side's family to the second's. If it
    // does not lead to the other code, the names below still can make the two agree.
    if (const std::optional<cat::InputMap> map = cat::inputMapBetween(fa, fb)) {
        if (cat::remapInput(*map, a.byte) == b.byte)
            return true;
    }
    return a.name == b.name;
}

void compareInput(QList<FieldChange> &out, const QString &field, const NamedByte &a, const RecordSide &sa,
                  const NamedByte &b, const RecordSide &sb)
{
    if (sa.family == sb.family && a.byte == b.byte)
        return;
    if (sameInput(a, sa.family, b, sb.family))
        return;
    // Across families the names are sure to differ at this point, since `sameInput` takes equal
    // names as agreement. They are shown without bytes, because code numbers of two families
    // cannot be compared with each other.
    if (sa.family == sb.family)
        compareNamed(out, field, a, b);
    else
        out.append(FieldChange{field, a.name, b.name});
}

// Compares two records, each a view of `kRecordSize` bytes. `describeRecord` supplies the names
// and decoded values, while the raw bytes decide whether something changed. Fields go to
// `d.fields`, parameters to `d.blocks`, and differing bytes that no field covers to
// `d.otherBytes`. `sameModel` says whether identification bytes are worth comparing.
PresetDiff diffRecord(const RecordSide &sa, const RecordSide &sb, bool sameModel)
{
    PresetDiff d;
    const QByteArrayView a = sa.bytes;
    const QByteArrayView b = sb.bytes;
    const RecordDescription ra = describeRecord(a, sa.family);
    const RecordDescription rb = describeRecord(b, sb.family);
    // The names are set before the early return, so even an unchanged preset carries them.
    d.nameBefore = ra.name;
    d.nameAfter = rb.name;
    // Equal bytes are not enough: the same input code can stand for different sources in two input
    // families, so such a pair still goes through the input comparison.
    if (a == b && sa.family == sb.family)
        return d;
    QList<FieldChange> &f = d.fields;
    const QByteArrayView nameA = a.sliced(rec::name, rec::nameSize);
    const QByteArrayView nameB = b.sliced(rec::name, rec::nameSize);
    // Names that read the same but differ in their padding or in bytes shown as '?' are told by
    // their bytes.
    if (nameA != nameB)
        compareField(f, QStringLiteral("name"), ra.name, rb.name, hexBytes(nameA), hexBytes(nameB));
    // Identification bytes of two models differ by design; the file's model says so once.
    if (sameModel && sa.presetFile == sb.presetFile) {
        const QString idA = identificationText(a, sa.presetFile);
        const QString idB = identificationText(b, sb.presetFile);
        if (idA != idB)
            f.append(FieldChange{QStringLiteral("identification bytes"), idA, idB});
    }
    compareInput(f, QStringLiteral("input 1"), ra.input1, sa, rb.input1, sb);
    compareInput(f, QStringLiteral("input 2"), ra.input2, sa, rb.input2, sb);
    // Only the fields whose bytes differ are named: most of a changed record is as it was.
    const auto differs = [&](qsizetype pos, qsizetype length) {
        return std::memcmp(a.data() + pos, b.data() + pos, std::size_t(length)) != 0;
    };
    if (differs(rec::guitarInZ, 1))
        compareNamed(f, QStringLiteral("guitar In-Z"), ra.guitarInZ, rb.guitarInZ);

    // Pointers to members, so that one loop body serves both amps with their cabs and mics;
    // `kAmps` gives the fields and offsets of each.
    struct Amp {
        const char *label;
        const NamedByte RecordDescription::*model;
        const Block RecordDescription::*block;
        std::uint8_t RecordDescription::*enable;
        const CabField RecordDescription::*cab;
        const NamedByte RecordDescription::*mic;
        qsizetype blockOffset, extra1, extra2;
    };
    static const std::array<Amp, 2> kAmps{{
        {"1", &RecordDescription::amp1, &RecordDescription::ampA, &RecordDescription::amp1Enable,
         &RecordDescription::cab1, &RecordDescription::mic1, rec::amp1Block, rec::amp1Extra1, rec::amp1Extra2},
        {"2", &RecordDescription::amp2, &RecordDescription::ampB, &RecordDescription::amp2Enable,
         &RecordDescription::cab2, &RecordDescription::mic2, rec::amp2Block, rec::amp2Extra1, rec::amp2Extra2},
    }};
    const std::array<const Block RecordDescription::*, 2> cabBlocks{&RecordDescription::cabA, &RecordDescription::cabB};
    for (std::size_t i = 0; i < kAmps.size(); ++i) {
        const Amp &amp = kAmps[i];
        const QString n = QLatin1String(amp.label);
        const Block &blockA = ra.*amp.block;
        const Block &blockB = rb.*amp.block;
        // The whole type word is compared, not just the name. Two words with one name are told
        // apart by their hex in brackets.
        if (blockA.type != blockB.type)
            compareField(f, QStringLiteral("amp ") + n, (ra.*amp.model).name, (rb.*amp.model).name, hex32(blockA.type),
                         hex32(blockB.type));
        if (ra.*amp.enable != rb.*amp.enable)
            compareField(f, QStringLiteral("amp %1 on/off").arg(n), onOff(ra.*amp.enable != 0),
                         onOff(rb.*amp.enable != 0), byteText(ra.*amp.enable), byteText(rb.*amp.enable));
        const CabField &cabA = ra.*amp.cab;
        const CabField &cabB = rb.*amp.cab;
        const Block &cabBlockA = ra.*cabBlocks[i];
        const Block &cabBlockB = rb.*cabBlocks[i];
        // Type and on/off share one entry. If the cab's name is the same on both sides, the
        // brackets carry the type word and "on" or "off", so a mere switch of the cab shows up
        // there.
        if (cabBlockA.type != cabBlockB.type || cabA.enabled != cabB.enabled)
            compareField(f, QStringLiteral("cab ") + n, cabA.model.name, cabB.model.name,
                         QStringLiteral("%1, %2").arg(hex32(cabBlockA.type), onOff(cabA.enabled)),
                         QStringLiteral("%1, %2").arg(hex32(cabBlockB.type), onOff(cabB.enabled)));
        if ((ra.*amp.mic).byte != (rb.*amp.mic).byte)
            compareNamed(f, QStringLiteral("mic ") + n, ra.*amp.mic, rb.*amp.mic);
        // Parameter n of one amp has no counterpart in another, so the values are listed when the
        // type word is unchanged. After a change of amp they are left out, and as known bytes they
        // do not turn up under `otherBytes` either.
        if (blockA.type == blockB.type)
            addBlock(d.blocks, QStringLiteral("amp ") + n, (ra.*amp.model).name,
                     floatParameters(a, b, ampParameterOffsets(amp.blockOffset, amp.extra1, amp.extra2)));
    }
    const std::uint8_t dualA = std::uint8_t(a[rec::dualAmp]);
    const std::uint8_t dualB = std::uint8_t(b[rec::dualAmp]);
    if (dualA != dualB)
        compareField(f, QStringLiteral("dual amp"), onOff(dualA != 0), onOff(dualB != 0), byteText(dualA),
                     byteText(dualB));

    for (int k = 0; k < rec::kFxBlocks; ++k) {
        const qsizetype block = rec::fxBlock(k);
        // One comparison of the whole block passes over unchanged effects before any text is
        // built.
        if (!differs(block, rec::kBlockSize))
            continue;
        const EffectBlock &ea = ra.effects[std::size_t(k)];
        const EffectBlock &eb = rb.effects[std::size_t(k)];
        const QString label = QStringLiteral("effect %1").arg(k + 1);
        if (ea.block.type != eb.block.type)
            compareField(f, label, ea.block.name, eb.block.name, hex32(ea.block.type), hex32(eb.block.type));
        if (ea.enableByte != eb.enableByte)
            compareField(f, label + QStringLiteral(" on/off"), onOff(ea.on()), onOff(eb.on()), byteText(ea.enableByte),
                         byteText(eb.enableByte));
        // The stored byte is compared, so two bytes that decode to the same position still give a
        // change, told with both bytes.
        if (ea.placementByte != eb.placementByte)
            compareField(f, label + QStringLiteral(" position"), positionText(ea.placement), positionText(eb.placement),
                         byteText(ea.placementByte), byteText(eb.placementByte));
        // The active byte is read straight from the record, with any value but 0 shown as "on".
        const std::uint8_t activeA = std::uint8_t(a[block + rec::fxActive]);
        const std::uint8_t activeB = std::uint8_t(b[block + rec::fxActive]);
        if (activeA != activeB)
            compareField(f, label + QStringLiteral(" active"), onOff(activeA != 0), onOff(activeB != 0),
                         byteText(activeA), byteText(activeB));
        // Parameters are listed for an effect of the same type on both sides, and not for an empty
        // block, whose parameters belong to no effect.
        if (ea.block.type == eb.block.type && ea.block.state != BlockState::Empty) {
            QList<qsizetype> offsets;
            for (int n = 1; n <= kEffectParameters; ++n)
                offsets << block + rec::fxParam(n);
            addBlock(d.blocks, label, ea.block.name, floatParameters(a, b, offsets));
        }
    }
    // If either side comes from a preset file, bytes 12 and 13 count as known. A preset compared
    // with a record of a setlist or bundle then does not list them as other bytes.
    const bool presetFile = sa.presetFile || sb.presetFile;
    d.otherBytes = otherBytes(a, b, layout::kRecordSize, [&](qsizetype i) { return knownInRecord(presetFile)[i]; });
    return d;
}

// ---- HD 300/400 presets

QString counterpartText(const Counterpart &c, std::uint8_t code)
{
    // Where no counterpart exists, the number itself stands in for a name, as "code 7".
    return c.exists ? c.name : QStringLiteral("code %1").arg(code);
}

QList<ParameterChange> wordParameters(QByteArrayView a, QByteArrayView b, const QList<CompactParameter> &words)
{
    QList<ParameterChange> changes;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const CompactParameter &w = words.at(i);
        // The stored 16-bit words decide whether there is a change; conversion to a number happens
        // afterwards, for display. Two different words that convert to the same value are
        // therefore still listed.
        const std::uint16_t wa = be::u16(a, w.offset).value_or(0);
        const std::uint16_t wb = be::u16(b, w.offset).value_or(0);
        if (wa == wb)
            continue;
        const auto value = [&w](std::uint16_t word) {
            return w.threshold ? compact::thresholdWordToFloat(word) : compact::wordToFloat(word);
        };
        changes.append(ParameterChange{int(i) + 1, w.offset, value(wa), value(wb)});
    }
    return changes;
}

// The counterpart of `diffRecord` for the HD 300/400 layout. Both views must hold `compact::kSize`
// bytes, which `diffFiles` checks first. Most fields go straight to `compareField`, which adds
// nothing when both names and raw texts agree.
PresetDiff diffCompact(QByteArrayView a, QByteArrayView b)
{
    namespace off = compact::off;
    PresetDiff d;
    const CompactPresetDescription pa = describeCompactPreset(a);
    const CompactPresetDescription pb = describeCompactPreset(b);
    d.nameBefore = pa.name;
    d.nameAfter = pb.name;
    if (a == b)
        return d;
    QList<FieldChange> &f = d.fields;
    const auto raw = [](QByteArrayView bytes, qsizetype pos, qsizetype size) {
        return QString::fromLatin1(bytes.sliced(pos, size).toByteArray().toHex(' ').toUpper());
    };
    // The hex texts are passed as the names, since the signature has no decoded form.
    compareField(f, QStringLiteral("signature"), raw(a, off::magic, compact::kMagicSize),
                 raw(b, off::magic, compact::kMagicSize), {}, {});
    if (a.sliced(off::name, off::nameSize) != b.sliced(off::name, off::nameSize))
        compareField(f, QStringLiteral("name"), pa.name, pb.name, hexBytes(a.sliced(off::name, off::nameSize)),
                     hexBytes(b.sliced(off::name, off::nameSize)));
    // The raw text joins the amp code and `preAmp`. If the amp's name stays but `preAmp` goes from
    // 0 to 1, the entry shows that name with "code 5, 0" and "code 5, 1" for an amp of code 5.
    compareField(f, QStringLiteral("amp"), counterpartText(pa.amp, pa.ampCode), counterpartText(pb.amp, pb.ampCode),
                 QStringLiteral("code %1, %2").arg(pa.ampCode).arg(pa.preAmp),
                 QStringLiteral("code %1, %2").arg(pb.ampCode).arg(pb.preAmp));
    compareField(f, QStringLiteral("amp on/off"), onOff(pa.ampOn), onOff(pb.ampOn), {}, {});
    compareField(f, QStringLiteral("cab"), counterpartText(pa.cab, pa.cabCode), counterpartText(pb.cab, pb.cabCode),
                 QStringLiteral("code %1").arg(pa.cabCode), QStringLiteral("code %1").arg(pb.cabCode));
    compareNamed(f, QStringLiteral("mic"), pa.mic, pb.mic);
    // Both the code and `preAmp` must match before the words are compared, as either one changes
    // which amp is meant. With the order of `kCompactAmpWords`, the eleven amp words are
    // parameters 1 to 11 and the two further words 12 and 13.
    addBlock(d.blocks, QStringLiteral("amp"), counterpartText(pa.amp, pa.ampCode),
             pa.ampCode == pb.ampCode && pa.preAmp == pb.preAmp
                 ? wordParameters(a, b,
                                  [] {
                                      QList<CompactParameter> words;
                                      for (qsizetype pos : kCompactAmpWords)
                                          words << CompactParameter{pos};
                                      return words;
                                  }())
                 : QList<ParameterChange>{});
    compareField(f, QStringLiteral("threshold on/off"), onOff(pa.thresholdOn), onOff(pb.thresholdOn), {}, {});
    addBlock(d.blocks, QStringLiteral("threshold"), QStringLiteral("threshold"),
             wordParameters(a, b, {{kCompactThresholdWords[0], true}, {kCompactThresholdWords[1], true}}));
    for (int s = 1; s <= compact::kSlots; ++s) {
        // Slots count from 1 in the layout and in the label, but from 0 in the description's
        // array.
        const CompactSlot &ca = pa.slots[std::size_t(s - 1)];
        const CompactSlot &cb = pb.slots[std::size_t(s - 1)];
        const QString label = QStringLiteral("effect %1").arg(s);
        // The raw text is the second copy of the model byte, so two presets that name the same
        // effect but differ in that copy still show a change.
        compareField(f, label, counterpartText(ca.counterpart, ca.code), counterpartText(cb.counterpart, cb.code),
                     raw(a, compact::slotModelCopy(s), 1), raw(b, compact::slotModelCopy(s), 1));
        // The raw text holds the whole flags value: a flag other than on/off that differs is told
        // here, with the same "on" or "off" on both sides.
        compareField(f, label + QStringLiteral(" on/off"), onOff(ca.on), onOff(cb.on),
                     QStringLiteral("flags %1").arg(ca.flags), QStringLiteral("flags %1").arg(cb.flags));
        compareField(f, label + QStringLiteral(" position"), positionText(ca.placement), positionText(cb.placement), {},
                     {});
        if (ca.code == cb.code) {
            QList<CompactParameter> words;
            for (int n = 1; n <= kEffectParameters; ++n)
                words << CompactParameter{compact::slotWord(s, n)};
            addBlock(d.blocks, label, counterpartText(ca.counterpart, ca.code), wordParameters(a, b, words));
        }
    }
    compareField(f, QStringLiteral("reverb"), counterpartText(pa.reverb, pa.reverbCode),
                 counterpartText(pb.reverb, pb.reverbCode), {}, {});
    compareField(f, QStringLiteral("reverb position"),
                 pa.reverbPost ? positionText(Placement::Post) : positionText(Placement::Pre),
                 pb.reverbPost ? positionText(Placement::Post) : positionText(Placement::Pre), {}, {});
    // The words are compared under one reverb code, for the same reason as the slots above: with
    // another model the numbers mean something else.
    if (pa.reverbCode == pb.reverbCode) {
        QList<CompactParameter> words;
        for (int n = 1; n <= kReverbWords; ++n)
            words << CompactParameter{compact::reverbWord(n)};
        addBlock(d.blocks, QStringLiteral("reverb"), counterpartText(pa.reverb, pa.reverbCode),
                 wordParameters(a, b, words));
    }
    compareField(f, QStringLiteral("wah"), counterpartText(pa.wah, pa.wahCode), counterpartText(pb.wah, pb.wahCode), {},
                 {});
    compareField(f, QStringLiteral("wah on/off"), onOff(pa.wahOn), onOff(pb.wahOn), {}, {});
    // No name is known for this value, so the byte is shown as a number.
    compareField(f, QStringLiteral("wah position"), byteText(std::uint8_t(a[off::wahPosition])),
                 byteText(std::uint8_t(b[off::wahPosition])), {}, {});
    // Bits of the switch byte that no field names.
    constexpr std::uint8_t kNamedSwitches =
        compact::kSwitchAmpOn | compact::kSwitchWahOn | compact::kSwitchReverbPost | compact::kSwitchThresholdOn;
    // The mask removes the four switches already told as on/off or position fields, so a change in
    // those alone adds nothing here. When another bit differs, the whole byte is shown in hex,
    // named bits included.
    if ((pa.switches & ~kNamedSwitches) != (pb.switches & ~kNamedSwitches))
        f.append(FieldChange{QStringLiteral("switches"), raw(a, off::switches, 1), raw(b, off::switches, 1)});
    d.otherBytes = otherBytes(a, b, compact::kSize, [](qsizetype i) { return knownInCompact()[i]; });
    return d;
}

// ---- Files

QString modelText(const ExtensionMatch &m, QByteArrayView bytes)
{
    const QString name = QLatin1String(variantInfo(m.variant).displayName);
    if (!isFamily(m.variant))
        return name;
    // The extension says which model the file is for and the identification bytes say which one
    // wrote its mark; a disagreement goes into the text. `diffFiles` compares these texts to
    // decide `sameModel`, so two files with one extension but different marks count as different
    // models.
    const std::optional<DeviceVariant> identified = layout::identifyModel(bytes, m.kind);
    if (identified == m.variant)
        return name;
    if (!identified)
        return name + QStringLiteral(" (identification bytes of no model)");
    return name +
           QStringLiteral(" (identification bytes of the %1)").arg(QLatin1String(variantInfo(*identified).displayName));
}

QString sizeText(qsizetype size)
{
    return QStringLiteral("%1 bytes").arg(size);
}

struct Slot {
    // The defaults describe a file that is a single preset: no setlist, preset 1, record at the
    // start of the file.
    int setlist = 0;
    int preset = 1;
    qsizetype offset = 0;
};

// Turns a record index counted from 0 into the numbers a person uses. With 64 records to a
// setlist, index 130 of a bundle is setlist 3 (130 / 64 + 1), preset 3 (130 % 64 + 1). The offset
// lookup is unchecked, so `index` must be within the kind's record count.
Slot slotOf(FileKind kind, int index)
{
    Slot s;
    s.offset = layout::recordOffsets(kind)[std::size_t(index)];
    if (kind == FileKind::Bundle)
        s.setlist = index / int(layout::kSetlistRecords) + 1;
    s.preset = index % int(layout::kSetlistRecords) + 1;
    return s;
}

bool recordIndexValid(const ExtensionMatch &m, const DiffSide &side)
{
    // A side without a record index means the whole file, which has nothing to check here.
    if (!side.record)
        return true;
    if (m.kind == FileKind::Preset || !isFamily(m.variant))
        return false;
    const qsizetype count = layout::recordCount(m.kind);
    // The order matters: the range tests come first because `slotOf` indexes the offsets without a
    // check. The last test makes sure the record lies wholly within the file, which `recordAt`
    // relies on later.
    return *side.record >= 0 && *side.record < count &&
           slotOf(m.kind, *side.record).offset + layout::kRecordSize <= side.bytes.size();
}

QString kindText(const ExtensionMatch &m, bool oneRecord)
{
    if (!isFamily(m.variant))
        return m.kind == FileKind::Preset ? QStringLiteral("HD 300/400 preset") : QStringLiteral("HD 300/400 file");
    return oneRecord ? QStringLiteral("preset") : QLatin1String(kindName(m.kind));
}

} // namespace

qsizetype byteCount(const QList<ByteRange> &ranges)
{
    qsizetype n = 0;
    for (const ByteRange &r : ranges)
        n += r.length;
    return n;
}

QString valueText(float value)
{
    std::array<char, 32> text{};
    // `std::to_chars` gives the shortest text that reads back as the same float and takes no
    // notice of the locale: 0.5 reads "0.5". It writes no terminating zero, so the length is taken
    // from the returned pointer.
    const std::to_chars_result r = std::to_chars(text.data(), text.data() + text.size(), value);
    return QString::fromLatin1(text.data(), r.ptr - text.data());
}

// Gathers equal changes over all presets, in the order they first appear. If 12 presets each turn
// "amp 1 on/off" from on to off, the result is one entry with `presets` 12. The diff's own
// `fields`, such as model and size, are not counted.
QList<ToneChange> toneSummary(const FileDiff &d)
{
    QList<ToneChange> changes;
    QHash<QString, qsizetype> index;
    const auto add = [&](const QString &field, const QString &before, const QString &after, bool parameters) {
        // A zero character separates the parts, so that "ab" with "c" and "a" with "bc" give
        // different keys. The trailing "p" keeps a block's parameter change apart from a field
        // change with the same texts.
        const QString key =
            QStringList{field, before, after, parameters ? QStringLiteral("p") : QString()}.join(QChar(0));
        const auto it = index.constFind(key);
        if (it != index.constEnd()) {
            ++changes[*it].presets;
            return;
        }
        // The hash holds a position in `changes`, which stays right because entries are appended
        // and not moved. The size is read before the append and is therefore the new entry's
        // index.
        index.insert(key, changes.size());
        changes.append(ToneChange{field, before, after, parameters, 1});
    };
    for (const PresetDiff &p : d.presets) {
        for (const FieldChange &f : p.fields)
            add(f.field, f.before, f.after, false);
        for (const BlockChange &b : p.blocks)
            add(b.block, b.model, b.model, true);
    }
    return changes;
}

QString toneChangeText(const ToneChange &c)
{
    const QString in = c.presets == 1 ? QStringLiteral("in 1 preset") : QStringLiteral("in %1 presets").arg(c.presets);
    // The several-argument form of `arg` fills the places in one go, so a "%1" inside a name is
    // not taken for a place to fill.
    if (c.parameters)
        return QStringLiteral("%1 (%2): parameters %3").arg(c.field, c.before, in);
    return QStringLiteral("%1: %2 \u2192 %3 %4").arg(c.field, c.before, c.after, in);
}

// Checks first, then one of three ways: two HD 300/400 presets, two single records, or two whole
// setlists or bundles of one kind. A failed check sets `problem` and returns. Fields such as model
// and size may already be filled in by then, so a caller has to look at `problem` before using the
// rest.
FileDiff diffFiles(const DiffSide &a, const DiffSide &b)
{
    FileDiff d;
    const std::optional<ExtensionMatch> ma = matchExtension(a.name);
    const std::optional<ExtensionMatch> mb = matchExtension(b.name);
    if (!ma || !mb) {
        d.problem =
            QStringLiteral("%1 is not a preset, setlist or bundle file of a known model").arg(!ma ? a.name : b.name);
        return d;
    }
    // Both record indexes are checked before any offset is computed from them. The first side is
    // tested first, so its name is the one reported when both are wrong.
    for (const auto &[m, side] : {std::pair{*ma, &a}, std::pair{*mb, &b}}) {
        if (!recordIndexValid(m, *side)) {
            d.problem = QStringLiteral("%1 holds no such preset").arg(side->name);
            return d;
        }
    }
    // A side is a single preset if it names a record or is a preset file. A preset file can
    // therefore be compared with one slot of a bundle.
    const bool oneA = a.record || ma->kind == FileKind::Preset;
    const bool oneB = b.record || mb->kind == FileKind::Preset;
    const bool familyA = isFamily(ma->variant);
    const bool familyB = isFamily(mb->variant);
    d.kind = kindText(*ma, oneA && familyA);

    if (familyA != familyB) {
        d.problem = QStringLiteral(
            "an HD 300/400 preset and a preset of the larger models have different layouts; "
            "translate one to compare it with the other");
        return d;
    }
    // The two layouts were told apart above, so both sides are HD 300/400 files here.
    if (!familyA) {
        if (ma->kind != FileKind::Preset || mb->kind != FileKind::Preset) {
            d.problem = QStringLiteral("HD 300/400 bundles and setlists are not read");
            return d;
        }
        compareField(d.fields, QStringLiteral("model"), QLatin1String(variantInfo(ma->variant).displayName),
                     QLatin1String(variantInfo(mb->variant).displayName), {}, {});
        compareField(d.fields, QStringLiteral("size"), sizeText(a.bytes.size()), sizeText(b.bytes.size()), {}, {});
        d.slots = 1;
        if (a.bytes.size() < compact::kSize || b.bytes.size() < compact::kSize) {
            d.problem =
                QStringLiteral("%1 is shorter than a preset").arg(a.bytes.size() < compact::kSize ? a.name : b.name);
            return d;
        }
        PresetDiff p =
            diffCompact(QByteArrayView(a.bytes).first(compact::kSize), QByteArrayView(b.bytes).first(compact::kSize));
        if (p.equal())
            d.unchangedSlots = 1;
        else
            d.presets.push_back(std::move(p));
        // Bytes past the preset are compared up to the end of the shorter file; the rest shows
        // through the size field alone. `compact::kSize` is passed as the base to turn positions
        // in the slices into file offsets.
        const qsizetype common = std::min(a.bytes.size(), b.bytes.size());
        if (common > compact::kSize)
            d.otherBytes = otherBytes(
                QByteArrayView(a.bytes).sliced(compact::kSize), QByteArrayView(b.bytes).sliced(compact::kSize),
                common - compact::kSize, [](qsizetype) { return false; }, compact::kSize);
        return d;
    }

    // Two whole files must be of one kind, while two single presets may come from different kinds:
    // slot 5 of a setlist against a preset file passes.
    if (oneA != oneB || (!oneA && ma->kind != mb->kind)) {
        d.problem = QStringLiteral(
                        "a %1 and a %2 hold different numbers of presets; name one preset of each "
                        "(FILE@N, or FILE@SET:N in a bundle)")
                        .arg(kindText(*ma, oneA), kindText(*mb, oneB));
        return d;
    }

    const QString modelA = modelText(*ma, a.bytes);
    const QString modelB = modelText(*mb, b.bytes);
    compareField(d.fields, QStringLiteral("model"), modelA, modelB, {}, {});
    const bool sameModel = modelA == modelB;
    // Patterns with empty `bytes`: each comparison copies them and fills in its own record.
    // `presetFile` follows the kind of file, so a single slot taken from a bundle has it false.
    const RecordSide sideA{{}, variantInfo(ma->variant).inputFamily, ma->kind == FileKind::Preset};
    const RecordSide sideB{{}, variantInfo(mb->variant).inputFamily, mb->kind == FileKind::Preset};
    const auto recordAt = [](const QByteArray &bytes, qsizetype offset) {
        return QByteArrayView(bytes).sliced(offset, layout::kRecordSize);
    };

    if (oneA) {
        const Slot sa = a.record ? slotOf(ma->kind, *a.record) : Slot{};
        const Slot sb = b.record ? slotOf(mb->kind, *b.record) : Slot{};
        if (!a.record)
            compareField(d.fields, QStringLiteral("size"), sizeText(a.bytes.size()), sizeText(b.bytes.size()), {}, {});
        // A side with a record index has passed `recordIndexValid`; a preset file without one has
        // not been measured yet. Without this test `recordAt` would slice past the end.
        for (const auto &[side, name] : {std::pair{&a, &a.name}, std::pair{&b, &b.name}}) {
            if (!side->record && side->bytes.size() < layout::kRecordSize) {
                d.problem = QStringLiteral("%1 is shorter than a preset").arg(*name);
                return d;
            }
        }
        RecordSide ra = sideA;
        RecordSide rb = sideB;
        ra.bytes = recordAt(a.bytes, sa.offset);
        rb.bytes = recordAt(b.bytes, sb.offset);
        PresetDiff p = diffRecord(ra, rb, sameModel);
        // The position shown is the one on the first side, even when the second side's preset sits
        // in another slot.
        p.setlist = sa.setlist;
        p.preset = sa.preset;
        d.slots = 1;
        if (p.equal())
            d.unchangedSlots = 1;
        else
            d.presets.push_back(std::move(p));
        // Bytes behind the record are compared just when both sides are whole preset files; in a
        // setlist or bundle the next record would follow there.
        if (!a.record && !b.record) {
            const qsizetype common = std::min(a.bytes.size(), b.bytes.size());
            if (common > layout::kRecordSize)
                d.otherBytes = otherBytes(
                    QByteArrayView(a.bytes).sliced(layout::kRecordSize),
                    QByteArrayView(b.bytes).sliced(layout::kRecordSize), common - layout::kRecordSize,
                    [](qsizetype) { return false; }, layout::kRecordSize);
        }
        return d;
    }

    // Setlists and bundles, slot by slot; the headers and whatever lies past the records are other
    // bytes unless they are identification bytes (the model above covers those).
    const FileKind kind = ma->kind;
    compareField(d.fields, QStringLiteral("size"), sizeText(a.bytes.size()), sizeText(b.bytes.size()), {}, {});
    const qsizetype common = std::min(a.bytes.size(), b.bytes.size());
    const std::vector<qsizetype> &offsets = layout::recordOffsets(kind);
    // The bytes between the records (the headers) and past them, each identification byte there
    // left to the model unless both sides name the same model.
    QSet<qsizetype> ids;
    const auto otherInGap = [&](qsizetype from, qsizetype to) {
        // Clamped to the shorter file, which can leave nothing to compare: a gap that starts
        // beyond its end is dropped by the next test.
        to = std::min(to, common);
        if (from >= to)
            return;
        const QByteArrayView ga = QByteArrayView(a.bytes).sliced(from, to - from);
        const QByteArrayView gb = QByteArrayView(b.bytes).sliced(from, to - from);
        if (ga == gb)
            return;
        // Filled on the first gap that differs, so files with equal headers do not pay for it.
        if (ids.isEmpty()) {
            for (const layout::IdPosition &p : layout::identificationPositions(kind))
                ids.insert(p.pos);
        }
        // `i` counts from the start of the gap and the identification positions from the start of
        // the file, hence `from + i`.
        d.otherBytes += otherBytes(
            ga, gb, to - from, [&](qsizetype i) { return !sameModel && ids.contains(from + i); }, from);
    };
    // Walks the stretches around the records: first from 0 to the first record, then from the end
    // of each record to the start of the next, and last from the final record to the end of the
    // shorter file. The offsets must be in ascending order for this.
    qsizetype gapStart = 0;
    for (qsizetype offset : offsets) {
        otherInGap(gapStart, offset);
        gapStart = offset + layout::kRecordSize;
    }
    otherInGap(gapStart, common);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const qsizetype offset = offsets[i];
        // Stops at the first record that does not lie wholly within both files. `slots` thus
        // counts the records that were compared, which for a shortened file is fewer than its kind
        // holds.
        if (offset + layout::kRecordSize > common)
            break;
        ++d.slots;
        const QByteArrayView ra = recordAt(a.bytes, offset);
        const QByteArrayView rb = recordAt(b.bytes, offset);
        // Most slots of two versions of a file are equal, and equal bytes are the same preset
        // within one input family.
        if (ra == rb && (sameModel || sideA.family == sideB.family)) {
            ++d.unchangedSlots;
            continue;
        }
        RecordSide sa = sideA;
        RecordSide sb = sideB;
        sa.bytes = ra;
        sb.bytes = rb;
        PresetDiff p = diffRecord(sa, sb, sameModel);
        const Slot s = slotOf(kind, int(i));
        p.setlist = s.setlist;
        p.preset = s.preset;
        // Records with different bytes can still bring nothing to list, as when they differ just
        // in the identification bytes of two models or in input codes the family table pairs. That
        // is why the result is tested again after the byte comparison above.
        if (p.equal())
            ++d.unchangedSlots;
        else
            d.presets.push_back(std::move(p));
    }
    return d;
}

} // namespace pm::describe
