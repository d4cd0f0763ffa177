// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing presets, setlists and bundles: each kind of field found and named on its own, bytes
// outside the fields only counted, inputs across input families by meaning, files of many presets
// slot by slot.

#include "fixtures.h"

#include "describe/presetDiff.h"
#include "formats/bigEndian.h"
#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "ops/editValues.h"
#include "ops/transforms.h"

#include <QtTest>

using namespace pm;
using namespace pm::describe;
namespace rec = layout::rec;

namespace {

// Written big-endian over the four bytes at the start of an effect block, so the block holds 02 00
// 00 11. The parameter test relies on this code being named "Noise Gate".
constexpr std::uint32_t kNoiseGate = 0x02000011u;

// A random HD 500 preset with the fields the rows below change set to values of their own: amp 1
// on, effect 3 a Noise Gate on before the amp, inputs and In-Z of known codes.
QByteArray basePreset(std::uint32_t seed = 7)
{
    // The same seed is used on each call without an argument, so a test can change a copy and know
    // that every difference comes from its own writes.
    QByteArray b = fx::familyFile(FileKind::Preset, fx::H5, seed);
    // The values set from here on differ from the bytes the data rows write at the same places:
    // amp 1 on/off goes from 1 to 0, input 1 from 1 to 2, guitar In-Z from 3 to 5. Changing one to
    // its row's value would leave that row with no difference to find.
    b[rec::amp1Enable] = 1;
    // Effect blocks are indexed from 0 here but named from 1 in the results, so block 2 is
    // reported as "effect 3".
    be::putU32(b, rec::fxBlock(2), kNoiseGate);
    b[rec::fxBlock(2) + rec::fxEnable] = 1;
    b[rec::fxBlock(2) + rec::fxPlacement] = 0;
    b[rec::input1Source] = 1;
    b[rec::input2Source] = 0;
    b[rec::guitarInZ] = 3;
    b[rec::dualAmp] = 0;
    return b;
}

// Lists the named fields of one preset in the order the diff gives them. Changed parameters and
// uncounted leftovers sit in blocks and otherBytes, so an empty list alone does not mean that the
// presets are equal.
QStringList fieldNames(const PresetDiff &p)
{
    QStringList names;
    for (const FieldChange &f : p.fields)
        names << f.field;
    return names;
}

// Compares two whole files held in memory. The name matters as much as the bytes, because its
// extension tells the kind and model of file; the empty last member means that no single slot is
// picked.
FileDiff diffBytes(const QString &nameA, const QByteArray &a, const QString &nameB, const QByteArray &b)
{
    return diffFiles(DiffSide{nameA, a, {}}, DiffSide{nameB, b, {}});
}

} // namespace

// Each test builds its own bytes and shares no state with the others, so they can run in any
// order. The pattern is to copy a fixture, change known offsets in the copy, and check that the
// diff names those changes and nothing else.
class TstPresetDiff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot ending in _data with the test of the same name and calls it first to
    // build the rows, so the two names must stay in step.
    void eachKindOfField_data();
    void eachKindOfField();
    void presetWithItselfIsEqual();
    void parameterValues();
    void inputsAcrossFamiliesByMeaning();
    void setlistSlotBySlot();
    void bundleSlotAndHeader();
    void oneSlotAgainstAPreset();
    void compactPresets();
    void fieldsThatReadTheSame();
    void sidesThatCannotBeCompared_data();
    void sidesThatCannotBeCompared();
};

// Each row changes one spot of a preset and states the full expected result: the fields named, the
// block with a changed parameter, and the count of bytes that no field covers. An empty or zero
// column is also checked, so a row fails if its change is reported twice.
void TstPresetDiff::eachKindOfField_data()
{
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<QByteArray>("bytes");   // written at the offset of B
    QTest::addColumn<QStringList>("fields"); // the fields named, file and preset together
    QTest::addColumn<QString>("block");      // the block with changed parameters, if any
    QTest::addColumn<qsizetype>("others");   // other bytes that differ

    // Parameters are four-byte big-endian floats; 0.5 becomes 3F 00 00 00.
    const QByteArray half = [] {
        QByteArray f(4, '\0');
        be::putF32(f, 0, 0.5f);
        return f;
    }();
    QTest::newRow("name") << rec::name << QByteArray("Z") << QStringList{"name"} << QString() << qsizetype(0);
    // The model belongs to the file and not to a preset, so this name is expected among the file's
    // own fields; the test joins both lists before comparing.
    QTest::newRow("model") << rec::modelTagA << QByteArray("\x09") << QStringList{"model"} << QString() << qsizetype(0);
    QTest::newRow("input 1") << rec::input1Source << QByteArray("\x02") << QStringList{"input 1"} << QString()
                             << qsizetype(0);
    QTest::newRow("input 2") << rec::input2Source << QByteArray("\x01") << QStringList{"input 2"} << QString()
                             << qsizetype(0);
    QTest::newRow("guitar In-Z") << rec::guitarInZ << QByteArray("\x05") << QStringList{"guitar In-Z"} << QString()
                                 << qsizetype(0);
    QTest::newRow("amp 1") << rec::amp1Model << QByteArray("\x0B") << QStringList{"amp 1"} << QString() << qsizetype(0);
    // The size-and-fill constructor is needed for a zero byte: QByteArray("\0") would stop at the
    // terminator and be empty, and the row would change nothing.
    QTest::newRow("amp 1 on/off") << rec::amp1Enable << QByteArray(1, '\0') << QStringList{"amp 1 on/off"} << QString()
                                  << qsizetype(0);
    QTest::newRow("cab 2") << rec::cab2Model << QByteArray("\x0E") << QStringList{"cab 2"} << QString() << qsizetype(0);
    QTest::newRow("mic 1") << rec::mic1Model << QByteArray("\x07") << QStringList{"mic 1"} << QString() << qsizetype(0);
    QTest::newRow("mic 2") << rec::mic2Model << QByteArray("\x02") << QStringList{"mic 2"} << QString() << qsizetype(0);
    QTest::newRow("dual amp") << rec::dualAmp << QByteArray("\x01") << QStringList{"dual amp"} << QString()
                              << qsizetype(0);
    // No block is expected although the effect's model changes, because parameters are compared
    // only between equal models.
    QTest::newRow("effect model") << rec::fxBlock(2) + rec::fxModel << QByteArray("\x1E") << QStringList{"effect 3"}
                                  << QString() << qsizetype(0);
    QTest::newRow("effect on/off") << rec::fxBlock(2) + rec::fxEnable << QByteArray(1, '\0')
                                   << QStringList{"effect 3 on/off"} << QString() << qsizetype(0);
    QTest::newRow("effect position") << rec::fxBlock(2) + rec::fxPlacement << QByteArray("\x05")
                                     << QStringList{"effect 3 position"} << QString() << qsizetype(0);
    // A placement byte of the same side of the amp: the same position, told by its byte.
    QTest::newRow("effect placement byte") << rec::fxBlock(2) + rec::fxPlacement << QByteArray("\x01")
                                           << QStringList{"effect 3 position"} << QString() << qsizetype(0);
    QTest::newRow("effect parameter") << rec::fxBlock(2) + rec::fxParam(4) << half << QStringList{}
                                      << QStringLiteral("effect 3") << qsizetype(0);
    QTest::newRow("amp parameter") << rec::amp2Param(9) << half << QStringList{} << QStringLiteral("amp 2")
                                   << qsizetype(0);
    // This parameter has an offset of its own, apart from the numbered amp parameters, yet it must
    // be reported under the same "amp 1" block.
    QTest::newRow("further amp parameter")
        << rec::amp1Extra2 << half << QStringList{} << QStringLiteral("amp 1") << qsizetype(0);
    // Between the parameters of an effect block, and in the cab block: no field holds them.
    QTest::newRow("other bytes") << rec::fxBlock(2) + 30 << QByteArray("\x01\x02\x03") << QStringList{} << QString()
                                 << qsizetype(3);
    QTest::newRow("cab block byte") << rec::cab1Block + 40 << QByteArray("\xAA") << QStringList{} << QString()
                                    << qsizetype(1);
}

void TstPresetDiff::eachKindOfField()
{
    QFETCH(qsizetype, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    QFETCH(QString, block);
    QFETCH(qsizetype, others);

    const QByteArray a = basePreset();
    QByteArray b = a;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        b[offset + i] = bytes[i];
    // Guards against a fixture byte that already holds the row's value, which would otherwise look
    // like a failure of the diff.
    QVERIFY2(a != b, "the row changes nothing");

    const FileDiff d = diffBytes("A.h5e", a, "B.h5e", b);
    QVERIFY(d.problem.isEmpty());
    QVERIFY(!d.equal());
    // File fields go in first and preset fields after them, and the order counts in the comparison
    // with the row.
    QStringList named;
    for (const FieldChange &f : d.fields)
        named << f.field;
    for (const PresetDiff &p : d.presets)
        named << fieldNames(p);
    QCOMPARE(named, fields);
    for (const FieldChange &f : d.fields)
        QVERIFY2(f.before != f.after, qPrintable(f.field));
    // A change of the file's model alone leaves no differing preset, so the list must be tested
    // before front() is used; calling front() on an empty one is undefined.
    const QList<BlockChange> blocks = d.presets.empty() ? QList<BlockChange>{} : d.presets.front().blocks;
    QCOMPARE(blocks.size(), block.isEmpty() ? 0 : 1);
    if (!block.isEmpty()) {
        QCOMPARE(blocks.first().block, block);
        QCOMPARE(blocks.first().parameters.size(), 1);
    }
    const qsizetype otherCount = d.presets.empty() ? 0 : byteCount(d.presets.front().otherBytes);
    QCOMPARE(otherCount, others);
    if (others > 0)
        QCOMPARE(d.presets.front().otherBytes.first().offset, offset);
    // Texts must differ even where the meaning is the same. The placement byte row goes from 0 to
    // 1 on one side of the amp, so its position reads the same unless the byte is shown too.
    for (const PresetDiff &p : d.presets) {
        for (const FieldChange &f : p.fields)
            QVERIFY2(f.before != f.after, qPrintable(f.field));
    }
}

void TstPresetDiff::presetWithItselfIsEqual()
{
    const QByteArray a = basePreset();
    const FileDiff d = diffBytes("A.h5e", a, "Copy.h5e", a);
    QVERIFY(d.equal());
    // A preset file counts as one slot, so the slot totals can be read in the same way for all
    // kinds of file.
    QCOMPARE(d.slots, 1);
    QCOMPARE(d.unchangedSlots, 1);
}

void TstPresetDiff::parameterValues()
{
    const QByteArray a = basePreset();
    QByteArray b = a;
    be::putF32(b, rec::fxBlock(2) + rec::fxParam(2), 0.25f);
    be::putF32(b, rec::fxBlock(2) + rec::fxParam(5), 1.0f);
    // A model of its own: its parameters are not compared, the model is.
    QByteArray c = b;
    c[rec::fxBlock(2) + rec::fxModel] = 0x12;

    const FileDiff d = diffBytes("A.h5e", a, "B.h5e", b);
    QCOMPARE(d.presets.size(), std::size_t(1));
    const QList<BlockChange> blocks = d.presets.front().blocks;
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks.first().model, QStringLiteral("Noise Gate"));
    const QList<ParameterChange> &p = blocks.first().parameters;
    QCOMPARE(p.size(), 2);
    QCOMPARE(p.at(0).parameter, 2);
    // The old value comes from the random fixture, so it is read back from A instead of being
    // written here as a constant.
    QCOMPARE(p.at(0).before, be::f32(a, rec::fxBlock(2) + rec::fxParam(2)).value());
    QCOMPARE(p.at(0).after, 0.25f);
    QCOMPARE(p.at(1).parameter, 5);
    QCOMPARE(p.at(1).after, 1.0f);
    QCOMPARE(valueText(0.25f), QStringLiteral("0.25"));
    // A third has no exact decimal form, so the text must carry enough digits to read back as the
    // same float, within the tolerance QCOMPARE allows for floats.
    QCOMPARE(valueText(1.0f / 3.0f).toFloat(), 1.0f / 3.0f);

    // C still holds both changed parameters from B, so the empty block list shows that they are
    // skipped because of the model and not because they are equal.
    const FileDiff other = diffBytes("A.h5e", a, "C.h5e", c);
    QCOMPARE(fieldNames(other.presets.front()), QStringList{"effect 3"});
    QVERIFY(other.presets.front().blocks.isEmpty());
}

void TstPresetDiff::inputsAcrossFamiliesByMeaning()
{
    // A bundle with inputs in every record, converted to the HD Pro as a Run converts it.
    QByteArray a = fx::familyFile(FileKind::Bundle, fx::H5, 11, fx::Inputs::MostlyKnown);
    QByteArray converted = a;
    // Stamping changes which input family the codes are read in, and remapping then rewrites the
    // codes for that family. Both steps are needed for the inputs to keep their meaning.
    ops::stampIdentity(converted, FileKind::Bundle, DeviceVariant::Pro);
    const std::optional<catalogue::InputMap> map = catalogue::inputMapBetween(InputFamily::Hd500, InputFamily::Pro);
    QVERIFY(map);
    ops::remapInputs(converted, FileKind::Bundle, *map, InputSelection{1, 0});
    QVERIFY(converted != a);

    const FileDiff d = diffBytes("Live.h5b", a, "Live.hrb", converted);
    QVERIFY(d.problem.isEmpty());
    QCOMPARE(d.fields.size(), 1);
    QCOMPARE(d.fields.first().field, QStringLiteral("model"));
    QCOMPARE(d.fields.first().before, QStringLiteral("HD 500"));
    QCOMPARE(d.fields.first().after, QStringLiteral("HD Pro"));
    // Inputs the table maps are the same inputs; those it lacks took the fallback, a change.
    for (const PresetDiff &p : d.presets) {
        for (const FieldChange &f : p.fields) {
            QVERIFY2(f.field == QLatin1String("input 1") || f.field == QLatin1String("input 2"), qPrintable(f.field));
            QVERIFY(f.before != f.after);
        }
        // The identification bytes stamped into the records must not turn up as unexplained
        // differences.
        QVERIFY(p.otherBytes.isEmpty());
    }
    // Without at least one input the table maps, the loop above could pass on fallbacks alone and
    // prove nothing about equal meaning.
    qsizetype mapped = 0;
    for (qsizetype r : layout::recordOffsets(FileKind::Bundle))
        mapped += catalogue::remapInput(*map, std::uint8_t(a[r + rec::input1Source])).has_value() ? 1 : 0;
    QVERIFY2(mapped > 0, "the fixture holds no mapped input");
    // Every slot is either listed as changed or counted as unchanged, never both and never
    // dropped.
    QCOMPARE(d.unchangedSlots + qsizetype(d.presets.size()), d.slots);

    // Only stamped, not remapped: a code the table moves now names another input.
    std::optional<std::uint8_t> moved;
    // Looks for the first code from 1 to 31 that the table maps to a different number. A code
    // mapped to itself would read the same in both families and show no change below.
    for (int code = 1; code < 32 && !moved; ++code) {
        const std::optional<std::uint8_t> to = catalogue::remapInput(*map, std::uint8_t(code));
        if (to && *to != code)
            moved = std::uint8_t(code);
    }
    QVERIFY2(moved, "the table moves no code");
    QByteArray one = basePreset();
    one[rec::input1Source] = char(*moved);
    QByteArray stamped = one;
    ops::stampIdentity(stamped, FileKind::Preset, DeviceVariant::Pro);
    const FileDiff onlyStamped = diffBytes("A.h5e", one, "A.hre", stamped);
    QCOMPARE(onlyStamped.presets.size(), std::size_t(1));
    QCOMPARE(fieldNames(onlyStamped.presets.front()), QStringList{"input 1"});
}

void TstPresetDiff::setlistSlotBySlot()
{
    const QByteArray a = fx::familyFile(FileKind::Setlist, fx::H5, 3);
    QByteArray b = a;
    // A setlist is a 56-byte header followed by 64 records of 4136 bytes. The twelfth record has
    // index 11 and starts at 56 + 45496 = 45552.
    const qsizetype twelve = 56 + 4136 * 11;
    b[twelve + rec::name] = 'Q';
    // Flipping a bit makes the byte differ whatever value the fixture gave it.
    b[twelve + rec::mic2Model] = char(a[twelve + rec::mic2Model] ^ 0x01);

    const FileDiff d = diffBytes("Live.h5s", a, "Live.h5s", b);
    QCOMPARE(d.kind, QStringLiteral("setlist"));
    QCOMPARE(d.slots, 64);
    QCOMPARE(d.unchangedSlots, 63);
    QCOMPARE(d.presets.size(), std::size_t(1));
    // A setlist file has no setlist number, so 0 stands there, while the preset number counts from
    // 1: index 11 is reported as 12.
    QCOMPARE(d.presets.front().setlist, 0);
    QCOMPARE(d.presets.front().preset, 12);
    QCOMPARE(fieldNames(d.presets.front()), (QStringList{"name", "mic 2"}));
    QVERIFY(d.fields.isEmpty());
    QVERIFY(d.otherBytes.isEmpty());
}

void TstPresetDiff::bundleSlotAndHeader()
{
    const QByteArray a = fx::familyFile(FileKind::Bundle, fx::Hb, 5);
    QByteArray b = a;
    // A bundle has a 40-byte header and then setlists of 264760 bytes, each with its own 56-byte
    // header; 96 is the sum of the two headers. Set 3, preset 5 has indexes 2 and 4, so it starts
    // at 96 + 529520 + 16544 = 546160.
    const qsizetype set3preset5 = 96 + 264760 * 2 + 4136 * 4;
    b[set3preset5 + rec::cab1Model] = char(a[set3preset5 + rec::cab1Model] ^ 0x02);
    b[40 + 264760 * 2 + 30] = char(a[40 + 264760 * 2 + 30] ^ 0x10); // set 3's header
    b[5] = char(a[5] ^ 0x01);                                       // the bundle's header

    const FileDiff d = diffBytes("Live.hbb", a, "Live.hbb", b);
    QCOMPARE(d.kind, QStringLiteral("bundle"));
    QCOMPARE(d.slots, 512);
    QCOMPARE(d.unchangedSlots, 511);
    QCOMPARE(d.presets.front().setlist, 3);
    QCOMPARE(d.presets.front().preset, 5);
    // Header bytes belong to no preset, so they are counted on the file, in rising order and with
    // offsets from the start of the file: 5 and 40 + 529520 + 30 = 529590.
    QCOMPARE(byteCount(d.otherBytes), qsizetype(2));
    QCOMPARE(d.otherBytes.first().offset, qsizetype(5));
    QCOMPARE(d.otherBytes.last().offset, qsizetype(40 + 264760 * 2 + 30));
}

void TstPresetDiff::oneSlotAgainstAPreset()
{
    const QByteArray setlist = fx::familyFile(FileKind::Setlist, fx::H5, 9);
    const qsizetype twelve = 56 + 4136 * 11;
    // The cut-out record gets the identification bytes of a preset file, so it differs from the
    // slot only in those.
    QByteArray preset = fx::withIdentity(setlist.mid(twelve, 4136), FileKind::Preset, fx::H5);
    // The slot given to a side counts from 0, unlike the preset number in a result, so 11 picks
    // the twelfth preset.
    const FileDiff same = diffFiles(DiffSide{"Live.h5s", setlist, 11}, DiffSide{"Lead.h5e", preset, {}});
    QVERIFY2(same.equal(), "the identification bytes of a preset file are no change");
    preset[rec::amp2Model] = char(preset[rec::amp2Model] ^ 0x01);
    const FileDiff d = diffFiles(DiffSide{"Live.h5s", setlist, 11}, DiffSide{"Lead.h5e", preset, {}});
    QCOMPARE(d.presets.size(), std::size_t(1));
    QCOMPARE(fieldNames(d.presets.front()), QStringList{"amp 2"});

    // The last valid index is 63. Index 64 must give a problem and not a read beyond the setlist's
    // end.
    const FileDiff past = diffFiles(DiffSide{"Live.h5s", setlist, 64}, DiffSide{"Lead.h5e", preset, {}});
    QVERIFY(!past.problem.isEmpty());
}

void TstPresetDiff::compactPresets()
{
    const QByteArray a = fx::compactPreset(4);
    QByteArray b = a;
    // Picks 3, or 4 if the byte is already 3, so the cab changes for any seed.
    b[61] = char(a[61] == 3 ? 4 : 3);                                    // the cab
    // The word is big-endian, so 0x0100 flips a bit in byte 150 and leaves byte 151 alone. It must
    // still count as one changed parameter.
    be::putU16(b, 150, std::uint16_t(be::u16(a, 150).value() ^ 0x0100)); // slot 2's first word
    b[199] = char(a[199] ^ 0x01);                                        // no field

    const FileDiff d = diffBytes("My.h3e", a, "My.h4e", b);
    // The two extensions name different models that share this compact layout, so the files can be
    // compared and the model is itself a change.
    QVERIFY(d.problem.isEmpty());
    QCOMPARE(d.fields.size(), 1); // the model
    QCOMPARE(d.presets.size(), std::size_t(1));
    const PresetDiff &p = d.presets.front();
    QCOMPARE(fieldNames(p), QStringList{"cab"});
    QCOMPARE(p.blocks.size(), 1);
    QCOMPARE(p.blocks.first().block, QStringLiteral("effect 2"));
    QCOMPARE(p.blocks.first().parameters.first().parameter, 1);
    QCOMPARE(byteCount(p.otherBytes), qsizetype(1));
    QCOMPARE(p.otherBytes.first().offset, qsizetype(199));
}

// Two sides whose names read the same but whose bytes differ are told by their bytes; the same code
// that neither input family knows is no change between them.
void TstPresetDiff::fieldsThatReadTheSame()
{
    QByteArray a = basePreset();
    a.replace(rec::name, rec::nameSize, QByteArray("Lead").leftJustified(rec::nameSize, ' '));
    QByteArray b = a;
    // Same name, other padding: A is filled with spaces and B with zero bytes, so both read
    // "Lead".
    b.replace(rec::name, rec::nameSize, QByteArray("Lead").leftJustified(rec::nameSize, '\0'));
    const FileDiff padded = diffBytes("A.h5e", a, "B.h5e", b);
    QCOMPARE(padded.presets.size(), std::size_t(1));
    // value(0) gives an empty change if the list has no entries, so a missing field fails the next
    // check instead of reading out of range.
    const FieldChange name = padded.presets.front().fields.value(0);
    QCOMPARE(name.field, QStringLiteral("name"));
    QVERIFY(name.before != name.after);
    // When both sides read the same, the bytes follow the name in hex: 4C 65 61 64 is "Lead" and
    // 20 the first padding space.
    QVERIFY2(name.before.startsWith(QLatin1String("Lead (4C 65 61 64 20")), qPrintable(name.before));

    a[rec::input1Source] = char(200);
    // These two checks hold up the case below: if either family gained a name for code 200, the
    // two sides would no longer be equally unknown.
    QVERIFY(!catalogue::inputName(InputFamily::Hd500, 200, false));
    QVERIFY(!catalogue::inputName(InputFamily::Pro, 200, false));
    QByteArray stamped = a;
    ops::stampIdentity(stamped, FileKind::Preset, DeviceVariant::Pro);
    const FileDiff unknown = diffBytes("A.h5e", a, "A.hre", stamped);
    QVERIFY(unknown.presets.empty());
    QCOMPARE(unknown.fields.size(), 1); // the model
}

void TstPresetDiff::sidesThatCannotBeCompared_data()
{
    QTest::addColumn<QString>("nameA");
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QString>("nameB");
    QTest::addColumn<QByteArray>("b");
    const QByteArray preset = basePreset();
    const QByteArray setlist = fx::familyFile(FileKind::Setlist, fx::H5, 1);
    const QByteArray bundle = fx::familyFile(FileKind::Bundle, fx::H5, 1);
    // A setlist can be compared with a preset only when one of its slots is picked, and these rows
    // pick none.
    QTest::newRow("setlist and preset") << "S.h5s" << setlist << "P.h5e" << preset;
    QTest::newRow("setlist and bundle") << "S.h5s" << setlist << "B.h5b" << bundle;
    QTest::newRow("HD 300 and HD 500") << "C.h3e" << fx::compactPreset(1) << "P.h5e" << preset;
    // The bytes are a complete preset, so this is refused for the extension alone.
    QTest::newRow("no known kind") << "P.txt" << preset << "P.h5e" << preset;
    // 4000 bytes is less than the 4136 of a full record, so fields near the end would lie outside
    // the data.
    QTest::newRow("short preset") << "P.h5e" << preset.left(4000) << "Q.h5e" << preset;
}

void TstPresetDiff::sidesThatCannotBeCompared()
{
    QFETCH(QString, nameA);
    QFETCH(QByteArray, a);
    QFETCH(QString, nameB);
    QFETCH(QByteArray, b);
    const FileDiff d = diffBytes(nameA, a, nameB, b);
    QVERIFY(!d.problem.isEmpty());
    // A refused pair has no differences listed, yet it must not pass as equal, or a caller that
    // asks only equal() would take two incomparable files for the same.
    QVERIFY(!d.equal());
}

// No application object is created: these tests work on bytes in memory and need no event loop.
QTEST_APPLESS_MAIN(TstPresetDiff)
#include "tst_presetDiff.moc"
