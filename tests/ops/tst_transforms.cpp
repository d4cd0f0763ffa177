// SPDX-License-Identifier: GPL-3.0-or-later
// The four batch transforms over in-memory files of each kind. Expected buffers are built here
// position by position from the file geometry (header and record starts) and the model tables,
// and compared whole, so a byte changed anywhere it should not be fails the test.

#include "editRows_support.h"
#include "fixtures.h"
#include "ops/transforms.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

using namespace pm;

using FieldValues = QList<QPair<int, int>>; // (record offset, byte)
// Runs stamping, input remapping, editing and amp switching over files of pseudo-random bytes and
// compares each result whole with a buffer built here. The usual path is to fill a buffer, plant
// known values in its records, copy it, write the expected changes into the copy and only then
// call the transform on the first buffer. The copy must be taken after planting, or the planted
// bytes would count as differences. Further checks cover repeated and reversed switching, the last
// record and buffers of the wrong length. These declarations let the argument types serve as
// columns of the data tables.
Q_DECLARE_METATYPE(FileKind)
Q_DECLARE_METATYPE(DeviceVariant)
Q_DECLARE_METATYPE(pm::catalogue::InputMap)
Q_DECLARE_METATYPE(AmpDirection)
Q_DECLARE_METATYPE(EditSelection)
Q_DECLARE_METATYPE(InputSelection)
Q_DECLARE_METATYPE(EditFields)
Q_DECLARE_METATYPE(FieldValues)

namespace {

using fx::headerStarts;
using fx::recordStarts;

// Varied content, so that an unintended write shows as a changed byte.
constexpr std::uint32_t kSeed = 0x9e3779b9u;

// Writes the pairs in list order, so a later pair or a later call overrides an earlier one at the
// same offset. applyEdits relies on this to lay a row's values over its defaults.
void putEveryRecord(QByteArray &bytes, FileKind k, const FieldValues &values)
{
    for (const auto &[field, value] : values)
        fx::setInRecords(bytes, k, field, static_cast<std::uint8_t>(value));
}

// Puts codes[i % n] at `field` of record i.
void putCycled(QByteArray &bytes, FileKind k, qsizetype field, const QByteArray &codes)
{
    // With three codes, records 0, 1, 2, 3 receive codes 0, 1, 2, 0. The list must not be empty,
    // as its size is the divisor.
    const QList<qsizetype> starts = recordStarts(k);
    for (qsizetype i = 0; i < starts.size(); ++i)
        bytes[starts[i] + field] = codes[i % codes.size()];
}

// Returns an empty string for equal buffers, otherwise the position and both values of the first
// byte that differs, which is easier to read than a dump of a whole bundle.
QString difference(const QByteArray &actual, const QByteArray &expected)
{
    // Sizes are compared first because std::mismatch, given only the start of the second range,
    // would read past the end of a shorter expected buffer.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1, expected %2").arg(actual.size()).arg(expected.size());
    const auto [a, e] = std::mismatch(actual.cbegin(), actual.cend(), expected.cbegin());
    if (a == actual.cend())
        return {};
    return QStringLiteral("first difference at %1: %2, expected %3")
        .arg(a - actual.cbegin())
        .arg(quint8(*a))
        .arg(quint8(*e));
}

// This is a macro because QVERIFY2 leaves the enclosing function on failure. Inside a helper
// function it would end only the helper, and the test would go on.
#define COMPARE_BYTES(actual, expected)                                                            \
    do {                                                                                           \
        const QString diff_ = difference((actual), (expected));                                   \
        QVERIFY2(diff_.isEmpty(), qPrintable(diff_));                                              \
    } while (false)

// Takes int so that rows can write values such as 255, which a signed char cannot hold in a braced
// list.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// The 30 amp / pre-amp pairs, in list order.
constexpr std::array<std::array<int, 2>, 30> kPairs{{
    {5, 32},  {6, 33},  {8, 35},   {14, 41},  {20, 47},  {1, 28},   {2, 29},   {3, 30},
    {4, 31},  {18, 45}, {0, 27},   {16, 43},  {17, 44},  {9, 36},   {10, 37},  {85, 86},
    {88, 89}, {12, 39}, {13, 40},  {21, 48},  {23, 50},  {11, 38},  {25, 52},  {82, 83},
    {94, 95}, {97, 98}, {100, 101}, {103, 104}, {106, 107}, {91, 92},
}};

// Gives the byte a switch should leave behind. Amp 5 becomes 32 towards the pre-amps and 32
// becomes 5 on the way back, but 32 stays 32 towards the pre-amps because it is no amp. A byte
// without a pair, or the direction None, falls through to the end and returns unchanged.
int partner(int b, AmpDirection d)
{
    for (const auto &[amp, pre] : kPairs) {
        if (d == AmpDirection::AmpToPreAmp && b == amp)
            return pre;
        if (d == AmpDirection::PreAmpToAmp && b == pre)
            return amp;
    }
    return b;
}

// Keeps the length and order of the codes, so that cycling the result over the records lines up
// with cycling the input.
QByteArray switched(const QByteArray &codes, AmpDirection d)
{
    QByteArray out;
    for (char c : codes)
        out.append(static_cast<char>(partner(quint8(c), d)));
    return out;
}

// All amp bytes, then bytes that no amp entry pairs: unknown ones and the pre-amps.
QByteArray ampsAndStrangers()
{
    QByteArray b;
    for (const auto &pair : kPairs)
        b.append(static_cast<char>(pair[0]));
    // The tail makes 36 codes in all. 7, 34, 84 and 255 stand in no pair, while 32 and 92 are
    // pre-amps and must stay as they are when amps are switched to pre-amps.
    return b + bytesOf({7, 34, 84, 255, 32, 92});
}

QByteArray preAmpsAndStrangers()
{
    QByteArray b;
    for (const auto &pair : kPairs)
        b.append(static_cast<char>(pair[1]));
    // Here 5 and 91 are amps, which a switch from pre-amp to amp must leave alone.
    return b + bytesOf({7, 26, 81, 5, 91});
}

} // namespace

class TestTransforms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stampIdentity_data();
    void stampIdentity();
    void remapInputs_data();
    void remapInputs();
    void applyEdits_data();
    void applyEdits();
    void switchAmps_data();
    void switchAmps();
    void switchAmpsRoundTrip_data();
    void switchAmpsRoundTrip();
    void lastRecordOfFile_data();
    void lastRecordOfFile();
    void shortAndLongBuffers_data();
    void shortAndLongBuffers();
};

void TestTransforms::stampIdentity_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<DeviceVariant>("target");
    // The four header values reappear in the records in another order: header bytes 11 to 13 equal
    // record bytes 19 to 21, and header byte 23 equals record byte 11. For Pro that is 4, 0, 2 and
    // 41.
    QTest::addColumn<QByteArray>("headerValues"); // at header offsets 11, 12, 13, 23
    QTest::addColumn<QByteArray>("recordValues"); // preset: 11, 12, 13, 19, 20, 21; else 11, 19, 20, 21

    // A preset row has no header values, so only record bytes are expected to change.
    QTest::newRow("ProX preset") << FileKind::Preset << DeviceVariant::ProX << QByteArray()
                                 << bytesOf({46, 2, 35, 6, 0, 0});
    QTest::newRow("HD 500 preset") << FileKind::Preset << DeviceVariant::Hd500 << QByteArray()
                                   << bytesOf({39, 2, 33, 2, 1, 48});
    QTest::newRow("Desktop preset") << FileKind::Preset << DeviceVariant::Desktop << QByteArray()
                                    << bytesOf({40, 2, 33, 3, 1, 1});
    QTest::newRow("setlist for Pro") << FileKind::Setlist << DeviceVariant::Pro << bytesOf({4, 0, 2, 41})
                                     << bytesOf({41, 4, 0, 2});
    QTest::newRow("setlist for ProX") << FileKind::Setlist << DeviceVariant::ProX << bytesOf({6, 0, 0, 46})
                                      << bytesOf({46, 6, 0, 0});
    QTest::newRow("bundle for HD 500") << FileKind::Bundle << DeviceVariant::Hd500 << bytesOf({2, 1, 48, 39})
                                       << bytesOf({39, 2, 1, 48});
    QTest::newRow("bundle for HD 500X") << FileKind::Bundle << DeviceVariant::Hd500X << bytesOf({5, 0, 0, 45})
                                        << bytesOf({45, 5, 0, 0});
    QTest::newRow("bundle for Desktop") << FileKind::Bundle << DeviceVariant::Desktop << bytesOf({3, 1, 1, 40})
                                        << bytesOf({40, 3, 1, 1});
    // HD 300 / 400 have no identity in this layout: the file is left alone.
    QTest::newRow("bundle for HD 300") << FileKind::Bundle << DeviceVariant::Hd300 << QByteArray() << QByteArray();
    // Empty lists for both columns mean that no byte is expected to change.
    QTest::newRow("preset for HD 400") << FileKind::Preset << DeviceVariant::Hd400 << QByteArray() << QByteArray();
}

void TestTransforms::stampIdentity()
{
    QFETCH(FileKind, kind);
    QFETCH(DeviceVariant, target);
    QFETCH(QByteArray, headerValues);
    QFETCH(QByteArray, recordValues);

    const QList<int> headerFields{11, 12, 13, 23};
    // The order must match the recordValues column. Bytes 12 and 13 are written in a preset only,
    // so in a setlist or bundle they must keep their random content.
    const QList<int> recordFields =
        kind == FileKind::Preset ? QList<int>{11, 12, 13, 19, 20, 21} : QList<int>{11, 19, 20, 21};

    QByteArray bytes = fx::randomBytes(fx::sizeOf(kind), kSeed);
    // Input codes of another input family must survive a stamp untouched.
    putCycled(bytes, kind, 4134, bytesOf({3, 9, 12}));
    // The copy already holds the planted input codes, so a stamp that touched offset 4134 would
    // show as a difference.
    QByteArray expected = bytes;
    if (!headerValues.isEmpty())
        for (qsizetype h : headerStarts(kind))
            for (int i = 0; i < headerFields.size(); ++i)
                expected[h + headerFields[i]] = headerValues[i];
    if (!recordValues.isEmpty())
        for (qsizetype r : recordStarts(kind))
            for (int i = 0; i < recordFields.size(); ++i)
                expected[r + recordFields[i]] = recordValues[i];

    ops::stampIdentity(bytes, kind, target);
    COMPARE_BYTES(bytes, expected);
    // A second stamp must change nothing, since the values depend on the target and not on what
    // the file held before.
    ops::stampIdentity(bytes, kind, target);
    COMPARE_BYTES(bytes, expected);
}

void TestTransforms::remapInputs_data()
{
    QTest::addColumn<FileKind>("kind");
    // The table gives the direction of the translation. A code it does not list is replaced by the
    // fallback of the input on which it was found.
    QTest::addColumn<catalogue::InputMap>("table");
    QTest::addColumn<InputSelection>("fallback");
    // Record i holds in1[i % n] and in2[i % m]; out1 and out2 are what it must hold afterwards.
    QTest::addColumn<QByteArray>("in1");
    QTest::addColumn<QByteArray>("out1");
    QTest::addColumn<QByteArray>("in2");
    QTest::addColumn<QByteArray>("out2");

    using M = catalogue::InputMap;
    // 2 becomes 12 while 1 and 0 stay. The lists have three and four codes, so the two inputs run
    // through different pairs from record to record.
    QTest::newRow("Desktop setlist to Pro")
        << FileKind::Setlist << M::DesktopToPro << InputSelection{1, 4, 0} << bytesOf({2, 1, 0})
        << bytesOf({12, 1, 0}) << bytesOf({0, 2, 1, 2}) << bytesOf({0, 12, 1, 12});
    QTest::newRow("HD 500 preset to Pro, Aux on input 2 takes the fallback")
        << FileKind::Preset << M::Hd500ToPro << InputSelection{1, 4, 0} << bytesOf({9}) << bytesOf({5})
        << bytesOf({3}) << bytesOf({4});
    // Distinct fallbacks show that a miss on input 1 takes source1 and on input 2 source2.
    QTest::newRow("HD 500 bundle to Pro")
        << FileKind::Bundle << M::Hd500ToPro << InputSelection{13, 16, 5}
        << bytesOf({0, 1, 2, 3, 5, 6, 7, 8, 9, 4}) << bytesOf({0, 1, 12, 13, 13, 3, 13, 4, 5, 13})
        << bytesOf({9, 8, 7, 6, 5, 3, 2, 1, 0}) << bytesOf({5, 4, 16, 3, 16, 16, 12, 1, 0});
    // Code 13 on input 2 takes the fallback 8, whereas 12 becomes 2 on either input.
    QTest::newRow("Pro setlist to HD 500")
        << FileKind::Setlist << M::ProToHd500 << InputSelection{7, 8, 0}
        << bytesOf({6, 12, 3, 4, 5, 0, 1, 2, 16}) << bytesOf({7, 2, 6, 8, 9, 0, 1, 7, 7})
        << bytesOf({12, 13, 4}) << bytesOf({2, 8, 8});
    // Code 4 on input 1 takes the fallback 2. Code 12 on input 2 also ends as 2, but through the
    // table, since its own fallback is 1.
    QTest::newRow("Pro preset to Desktop, Variax has no entry")
        << FileKind::Preset << M::ProToDesktop << InputSelection{2, 1, 0} << bytesOf({4}) << bytesOf({2})
        << bytesOf({12}) << bytesOf({2});
    QTest::newRow("Pro bundle to Desktop")
        << FileKind::Bundle << M::ProToDesktop << InputSelection{1, 0, 0} << bytesOf({12, 1, 0, 6})
        << bytesOf({2, 1, 0, 1}) << bytesOf({4, 0, 12}) << bytesOf({0, 0, 2});
    QTest::newRow("HD 500 setlist to Desktop")
        << FileKind::Setlist << M::Hd500ToDesktop << InputSelection{1, 2, 0} << bytesOf({3, 2, 1, 8})
        << bytesOf({1, 2, 1, 1}) << bytesOf({0, 9}) << bytesOf({0, 2});
    QTest::newRow("Desktop preset to HD 500")
        << FileKind::Preset << M::DesktopToHd500 << InputSelection{1, 8, 0} << bytesOf({2}) << bytesOf({2})
        << bytesOf({5}) << bytesOf({8});
}

void TestTransforms::remapInputs()
{
    QFETCH(FileKind, kind);
    QFETCH(catalogue::InputMap, table);
    QFETCH(InputSelection, fallback);
    QFETCH(QByteArray, in1);
    QFETCH(QByteArray, out1);
    QFETCH(QByteArray, in2);
    QFETCH(QByteArray, out2);

    QByteArray bytes = fx::randomBytes(fx::sizeOf(kind), kSeed);
    // Offset 4134 is input 1 and 4135 input 2, the last two bytes of a record.
    putCycled(bytes, kind, 4134, in1);
    putCycled(bytes, kind, 4135, in2);
    QByteArray expected = bytes;
    putCycled(expected, kind, 4134, out1);
    // Only the two sources are expected to change. The fallback's third value goes nowhere, so a
    // write to the impedance byte at 3578 would fail the comparison.
    putCycled(expected, kind, 4135, out2);

    ops::remapInputs(bytes, kind, table, fallback);
    COMPARE_BYTES(bytes, expected);
}

void TestTransforms::applyEdits_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<EditFields>("fields");
    QTest::addColumn<EditSelection>("edit");
    QTest::addColumn<InputSelection>("inputs");
    QTest::addColumn<FieldValues>("before"); // put into every record first
    QTest::addColumn<FieldValues>("after");  // what every record must hold then; the rest is unchanged

    // The 9s stand in rows that leave the inputs unticked, so a stray write of them would be seen.
    const InputSelection noInputs{9, 9, 9};
    const FieldValues none;

    QTest::newRow("amp 1 raises enable 0")
        << FileKind::Preset << EditFields{.amp1 = true} << EditSelection{.amp1 = 5} << noInputs
        << FieldValues{{88, 0}} << FieldValues{{88, 1}, {83, 5}};
    // An enable byte that is already non-zero is left as it is, so 2 is not reduced to 1.
    QTest::newRow("amp 1 keeps enable 2")
        << FileKind::Setlist << EditFields{.amp1 = true} << EditSelection{.amp1 = 91} << noInputs
        << FieldValues{{88, 2}} << FieldValues{{83, 91}};
    QTest::newRow("amp 1 PhD Motorway writes byte 0")
        << FileKind::Bundle << EditFields{.amp1 = true} << EditSelection{.amp1 = 0} << noInputs
        << FieldValues{{88, 1}, {83, 106}} << FieldValues{{83, 0}};
    // In a preset the second amp is switched on through byte 347, and 344 stays 0. Setlists and
    // bundles do it the other way round, as the next two rows show.
    QTest::newRow("amp 2 in a preset raises dualAmp")
        << FileKind::Preset << EditFields{.amp2 = true} << EditSelection{.amp2 = 107} << noInputs
        << FieldValues{{344, 0}, {347, 0}} << FieldValues{{347, 1}, {339, 107}};
    QTest::newRow("amp 2 in a bundle raises amp2Enable")
        << FileKind::Bundle << EditFields{.amp2 = true} << EditSelection{.amp2 = 107} << noInputs
        << FieldValues{{344, 0}, {347, 0}} << FieldValues{{344, 1}, {339, 107}};
    QTest::newRow("amp 2 in a setlist raises amp2Enable")
        << FileKind::Setlist << EditFields{.amp2 = true} << EditSelection{.amp2 = 38} << noInputs
        << FieldValues{{344, 0}, {347, 0}} << FieldValues{{344, 1}, {339, 38}};
    QTest::newRow("amp 2 in a preset keeps dualAmp 3")
        << FileKind::Preset << EditFields{.amp2 = true} << EditSelection{.amp2 = 14} << noInputs
        << FieldValues{{344, 0}, {347, 3}} << FieldValues{{339, 14}};
    QTest::newRow("amp 2 in a bundle keeps amp2Enable 2")
        << FileKind::Bundle << EditFields{.amp2 = true} << EditSelection{.amp2 = 14} << noInputs
        << FieldValues{{344, 2}, {347, 0}} << FieldValues{{339, 14}};
    // The chosen cab 11 is ignored: byte 595 keeps 9 and only the enable at 603 drops to 0.
    QTest::newRow("No Cab 1 clears the enable and keeps the model")
        << FileKind::Setlist << EditFields{.cab1 = true} << EditSelection{.cab1 = 11, .noCab1 = true} << noInputs
        << FieldValues{{603, 1}, {595, 9}} << FieldValues{{603, 0}};
    QTest::newRow("cab 1 4x12 XXL V-30 after No Cab")
        << FileKind::Setlist << EditFields{.cab1 = true} << EditSelection{.cab1 = 11} << noInputs
        << FieldValues{{603, 0}, {595, 9}} << FieldValues{{603, 1}, {595, 11}};
    // Unlike the amp enable, the cab enable is set to exactly 1, even when it held another
    // non-zero value.
    QTest::newRow("cab 1 enable 2 becomes 1")
        << FileKind::Preset << EditFields{.cab1 = true} << EditSelection{.cab1 = 17} << noInputs
        << FieldValues{{603, 2}} << FieldValues{{603, 1}, {595, 17}};
    QTest::newRow("No Cab 2 in a bundle")
        << FileKind::Bundle << EditFields{.cab2 = true} << EditSelection{.cab2 = 3, .noCab2 = true} << noInputs
        << FieldValues{{859, 1}, {851, 6}} << FieldValues{{859, 0}};
    // Each cab follows its own flag. Cab 2 lies 256 bytes after cab 1, so 603 becomes 859 and 595
    // becomes 851.
    QTest::newRow("No Cab 1 leaves cab 2 to its own choice")
        << FileKind::Preset << EditFields{.cab1 = true, .cab2 = true}
        << EditSelection{.cab1 = 4, .noCab1 = true, .cab2 = 2} << noInputs << FieldValues{{603, 1}, {859, 0}}
        << FieldValues{{603, 0}, {859, 1}, {851, 2}};
    // An empty amp or cab block (00 07 FF FF) takes the whole type word of the model chosen.
    QTest::newRow("amp 1 into an empty amp block")
        << FileKind::Setlist << EditFields{.amp1 = true} << EditSelection{.amp1 = 5} << noInputs
        << FieldValues{{80, 0}, {81, 7}, {82, 0xFF}, {83, 0xFF}, {88, 0}}
        << FieldValues{{82, 0}, {83, 5}, {88, 1}};
    QTest::newRow("amp 2 into an empty amp block of a preset")
        << FileKind::Preset << EditFields{.amp2 = true} << EditSelection{.amp2 = 106} << noInputs
        << FieldValues{{336, 0}, {337, 7}, {338, 0xFF}, {339, 0xFF}, {347, 0}}
        << FieldValues{{338, 0}, {339, 106}, {347, 1}};
    // The block goes from 00 07 FF FF to 01 07 00 0B. The first byte must change as well, because
    // a cab's type starts with 01 and the empty word with 00.
    QTest::newRow("cab 1 into an empty cab block")
        << FileKind::Bundle << EditFields{.cab1 = true} << EditSelection{.cab1 = 11} << noInputs
        << FieldValues{{592, 0}, {593, 7}, {594, 0xFF}, {595, 0xFF}, {603, 0}}
        << FieldValues{{592, 1}, {594, 0}, {595, 11}, {603, 1}};
    QTest::newRow("cab 2 into an empty cab block")
        << FileKind::Preset << EditFields{.cab2 = true} << EditSelection{.cab2 = 0} << noInputs
        << FieldValues{{848, 0}, {849, 7}, {850, 0xFF}, {851, 0xFF}, {859, 0}}
        << FieldValues{{848, 1}, {850, 0}, {851, 0}, {859, 1}};
    // No Cab writes no type, so the block stays 00 07 FF FF and only its enable is cleared.
    QTest::newRow("No Cab leaves an empty cab block empty")
        << FileKind::Preset << EditFields{.cab1 = true} << EditSelection{.cab1 = 11, .noCab1 = true} << noInputs
        << FieldValues{{592, 0}, {593, 7}, {594, 0xFF}, {595, 0xFF}, {603, 1}} << FieldValues{{603, 0}};
    QTest::newRow("mic 1 121 Ribbon in a bundle")
        << FileKind::Bundle << EditFields{.mic1 = true} << EditSelection{.mic1 = 5} << noInputs << none
        << FieldValues{{4128, 5}};
    QTest::newRow("mic 2 in a setlist")
        << FileKind::Setlist << EditFields{.mic2 = true} << EditSelection{.mic2 = 7} << noInputs << none
        << FieldValues{{4129, 7}};
    QTest::newRow("inputs Mic, Guitar, 1M in a setlist")
        << FileKind::Setlist << EditFields{.inputs = true} << EditSelection{} << InputSelection{2, 1, 7} << none
        << FieldValues{{4134, 2}, {4135, 1}, {3578, 7}};
    QTest::newRow("inputs Mic, AES R, 3.5M in a preset")
        << FileKind::Preset << EditFields{.inputs = true} << EditSelection{} << InputSelection{12, 16, 8} << none
        << FieldValues{{4134, 12}, {4135, 16}, {3578, 8}};
    // The selection carries values for every slot, as it may while only one is ticked. The fields
    // alone decide what is written, and the enable bytes of the unticked slots stay 0.
    QTest::newRow("only the ticked slot is written")
        << FileKind::Preset << EditFields{.mic1 = true}
        << EditSelection{.amp1 = 5, .cab1 = 11, .mic1 = 3, .amp2 = 6, .cab2 = 1, .mic2 = 4}
        << InputSelection{2, 2, 2} << FieldValues{{88, 0}, {603, 0}, {347, 0}} << FieldValues{{4128, 3}};
    QTest::newRow("nothing ticked changes nothing")
        << FileKind::Bundle << EditFields{} << EditSelection{.amp1 = 5, .noCab1 = true, .mic2 = 3}
        << InputSelection{2, 2, 2} << FieldValues{{88, 0}, {344, 0}, {347, 0}, {603, 1}} << none;
    // Sets all the fields at once to show that the slots do not disturb each other. Byte 851 is
    // planted as 12 and missing from the last list, because No Cab 2 keeps the model.
    QTest::newRow("every slot and the inputs in a bundle")
        << FileKind::Bundle
        << EditFields{.amp1 = true, .cab1 = true, .mic1 = true, .amp2 = true, .cab2 = true, .mic2 = true,
                      .inputs = true}
        << EditSelection{.amp1 = 82, .cab1 = 0, .mic1 = 1, .amp2 = 103, .cab2 = 5, .noCab2 = true, .mic2 = 6}
        << InputSelection{1, 0, 0} << FieldValues{{88, 0}, {344, 0}, {347, 0}, {603, 0}, {859, 1}, {851, 12}}
        << FieldValues{{88, 1}, {83, 82}, {344, 1}, {339, 103}, {603, 1}, {595, 0},
                       {859, 0}, {4128, 1}, {4129, 6}, {4134, 1}, {4135, 0}, {3578, 0}};
}

void TestTransforms::applyEdits()
{
    QFETCH(FileKind, kind);
    QFETCH(EditFields, fields);
    QFETCH(EditSelection, edit);
    QFETCH(InputSelection, inputs);
    QFETCH(FieldValues, before);
    QFETCH(FieldValues, after);

    QByteArray bytes = fx::randomBytes(fx::sizeOf(kind), kSeed);
    // The amp and cab blocks hold a model (type 00 07 00 xx / 01 07 00 xx) unless a row says otherwise.
    putEveryRecord(bytes, kind, FieldValues{{82, 0}, {338, 0}, {594, 0}, {850, 0}});
    // This must follow the defaults above, since rows for empty blocks put FF back into bytes that
    // were just set to 0.
    putEveryRecord(bytes, kind, before);
    QByteArray expected = bytes;
    // The row lists only bytes that change. Planted bytes it does not name must come out as they
    // went in.
    putEveryRecord(expected, kind, after);

    ops::applyEdits(bytes, kind, toEditValues(edit, inputs, fields));
    COMPARE_BYTES(bytes, expected);
}

void TestTransforms::switchAmps_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<AmpDirection>("direction");
    // The rows give only the codes before the switch. What they become is worked out in the test
    // from the pair list.
    QTest::addColumn<QByteArray>("amp1"); // cycled over the records
    QTest::addColumn<QByteArray>("amp2");

    QTest::newRow("preset 5 and 106 to pre-amps")
        << FileKind::Preset << AmpDirection::AmpToPreAmp << bytesOf({5}) << bytesOf({106});
    QTest::newRow("setlist keeps 7") << FileKind::Setlist << AmpDirection::AmpToPreAmp << bytesOf({7})
                                     << bytesOf({7, 34, 84});
    // The second amp gets pre-amps, which stay, but the 5 and 91 among them turn into 32 and 92.
    QTest::newRow("setlist amps to pre-amps")
        << FileKind::Setlist << AmpDirection::AmpToPreAmp << ampsAndStrangers() << preAmpsAndStrangers();
    // Dropping three codes makes lists of 36 and 33, so the two amps of a record rarely hold the
    // same byte and a mix-up between them shows.
    QTest::newRow("bundle amps to pre-amps")
        << FileKind::Bundle << AmpDirection::AmpToPreAmp << ampsAndStrangers() << ampsAndStrangers().mid(3);
    QTest::newRow("bundle pre-amps to amps")
        << FileKind::Bundle << AmpDirection::PreAmpToAmp << preAmpsAndStrangers() << preAmpsAndStrangers().mid(5);
    // Both amps change: 92 to 91 and 38 to 11.
    QTest::newRow("preset pre-amp 92 to 91")
        << FileKind::Preset << AmpDirection::PreAmpToAmp << bytesOf({92}) << bytesOf({38});
    // With no direction the expected buffer equals the input, even though it is full of bytes that
    // have a partner.
    QTest::newRow("no direction") << FileKind::Setlist << AmpDirection::None << ampsAndStrangers()
                                  << preAmpsAndStrangers();
}

void TestTransforms::switchAmps()
{
    QFETCH(FileKind, kind);
    QFETCH(AmpDirection, direction);
    QFETCH(QByteArray, amp1);
    QFETCH(QByteArray, amp2);

    QByteArray bytes = fx::randomBytes(fx::sizeOf(kind), kSeed);
    putCycled(bytes, kind, 83, amp1);
    // The amp byte is the last of the block's four type bytes: 83 for amp 1 and, 256 further on,
    // 339 for amp 2.
    putCycled(bytes, kind, 339, amp2);
    QByteArray expected = bytes;
    putCycled(expected, kind, 83, switched(amp1, direction));
    putCycled(expected, kind, 339, switched(amp2, direction));

    ops::switchAmps(bytes, kind, direction);
    COMPARE_BYTES(bytes, expected);
}

void TestTransforms::switchAmpsRoundTrip_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::newRow("preset") << FileKind::Preset;
    QTest::newRow("setlist") << FileKind::Setlist;
    QTest::newRow("bundle") << FileKind::Bundle;
}

void TestTransforms::switchAmpsRoundTrip()
{
    QFETCH(FileKind, kind);

    // Amps and unpaired bytes only: amp to pre-amp and back then restores every byte.
    QByteArray original = fx::randomBytes(fx::sizeOf(kind), 12345);
    // The first 34 codes are the 30 amps and 7, 34, 84, 255. The pre-amps 32 and 92 are left out
    // because they would come back as 5 and 91 and the file would not be restored.
    putCycled(original, kind, 83, ampsAndStrangers().left(34));
    // Starts one code later and ends at the same 255, so the amps of a record differ and no
    // pre-amp slips in.
    putCycled(original, kind, 339, ampsAndStrangers().mid(1, 33));

    QByteArray once = original;
    ops::switchAmps(once, kind, AmpDirection::AmpToPreAmp);
    // Without this, a switch that did nothing would pass all the comparisons below.
    QVERIFY(once != original);
    QByteArray twice = once;
    // Switching again the same way must change nothing, since the bytes are now pre-amps or
    // unpaired.
    ops::switchAmps(twice, kind, AmpDirection::AmpToPreAmp);
    COMPARE_BYTES(twice, once);

    QByteArray back = once;
    ops::switchAmps(back, kind, AmpDirection::PreAmpToAmp);
    COMPARE_BYTES(back, original);
    QByteArray backTwice = back;
    ops::switchAmps(backTwice, kind, AmpDirection::PreAmpToAmp);
    COMPARE_BYTES(backTwice, back);
}

void TestTransforms::lastRecordOfFile_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<qsizetype>("lastRecord");
    // Records of 4136 bytes start after a header of 56, so the last one is at 56 + 63 * 4136 =
    // 260624.
    QTest::newRow("setlist record 63") << FileKind::Setlist << qsizetype(260624);
    // The first record is at 96 and setlists are 264760 bytes apart, so this is 96 + 7 * 264760 +
    // 63 * 4136 = 2113984.
    QTest::newRow("bundle record (7, 63)") << FileKind::Bundle << qsizetype(2113984);
}

void TestTransforms::lastRecordOfFile()
{
    QFETCH(FileKind, kind);
    QFETCH(qsizetype, lastRecord);

    // The last record ends exactly at the file's end; its input bytes are the last two bytes.
    QByteArray bytes = fx::randomBytes(fx::sizeOf(kind), kSeed);
    bytes[lastRecord + 83] = char(5);
    // The edit below chooses no amp, so this 0 must survive it; the check after the transforms
    // looks for that.
    bytes[lastRecord + 88] = char(0);
    // The three transforms run on the same buffer, so the checks below also show that none undoes
    // the work of another.
    ops::stampIdentity(bytes, kind, DeviceVariant::ProX);
    ops::applyEdits(bytes, kind, EditValues{.mic2 = 6, .source1 = 15, .source2 = 16, .impedance = 3});
    ops::switchAmps(bytes, kind, AmpDirection::AmpToPreAmp);

    QCOMPARE(bytes.size(), fx::sizeOf(kind));
    QCOMPARE(quint8(bytes[lastRecord + 11]), quint8(46));
    QCOMPARE(quint8(bytes[lastRecord + 21]), quint8(0));
    // The planted amp 5 has become its pre-amp 32.
    QCOMPARE(quint8(bytes[lastRecord + 83]), quint8(32));
    QCOMPARE(quint8(bytes[lastRecord + 88]), quint8(0));
    QCOMPARE(quint8(bytes[lastRecord + 4129]), quint8(6));
    // The record's offset 4134 is the second byte from the end, because 4134 + 2 is the record's
    // full 4136 bytes.
    QCOMPARE(quint8(bytes[bytes.size() - 2]), quint8(15));
    QCOMPARE(quint8(bytes[bytes.size() - 1]), quint8(16));
}

void TestTransforms::shortAndLongBuffers_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<qsizetype>("length");

    // Lengths that cut through headers, identification bytes, enable bytes and the input pair.
    const QList<qsizetype> presetLengths{0, 1, 11, 12, 20, 84, 88, 89, 340, 345, 348, 3579, 4129, 4135, 4136, 4200};
    // 24 ends just after header byte 23 and 67 just before byte 11 of the first record. The sum
    // cuts the third record between its two input bytes, and the last three lengths are one short,
    // exact and one over.
    const QList<qsizetype> setlistLengths{0, 24, 56, 67, 56 + 4136 * 2 + 4135, 264759, 264760, 264761};
    // 52 is 12 bytes into the first setlist header at 40, and 107 is 11 bytes into the first
    // record at 96. The longer sums cut a record after byte 344, one between its input bytes, and
    // the last one just after its amp byte.
    const QList<qsizetype> bundleLengths{0, 12, 40, 52, 107, 96 + 4136 + 345,
                                         96 + 264760 * 3 + 4136 * 10 + 4135, 2113984 + 84, 2118119, 2118120 + 33};
    // The length goes into the row name, so a failure tells where the buffer was cut. The cast
    // matches %lld on platforms where qsizetype is another type.
    const auto add = [](const char *name, FileKind kind, const QList<qsizetype> &lengths) {
        for (qsizetype n : lengths)
            QTest::addRow("%s %lld", name, static_cast<long long>(n)) << kind << n;
    };
    add("preset", FileKind::Preset, presetLengths);
    add("setlist", FileKind::Setlist, setlistLengths);
    add("bundle", FileKind::Bundle, bundleLengths);
}

void TestTransforms::shortAndLongBuffers()
{
    QFETCH(FileKind, kind);
    QFETCH(qsizetype, length);

    // Each byte a transform writes depends only on that byte and the choices, so a cut file must
    // come out as the same cut of the whole file's result, and bytes past the kind's size as they
    // were.
    const qsizetype size = fx::sizeOf(kind);
    // The 64 extra bytes supply the tail for lengths beyond the kind's size: 4200 for a preset is
    // exactly 4136 + 64.
    QByteArray source = fx::randomBytes(size + 64, 777);
    // Gives each transform something to do in every record. Amp 5 can be switched, the enables at
    // 0 can be raised, input code 3 takes the fallback and code 9 has an entry.
    putEveryRecord(source, kind, {{83, 5}, {88, 0}, {339, 106}, {344, 0}, {347, 0}, {603, 0}, {4134, 3}, {4135, 9}});

    using Transform = std::function<void(QByteArray &)>;
    // Each entry fixes its choices and takes only the buffer, so one loop can run all four on the
    // whole and the cut file alike.
    const QList<QPair<const char *, Transform>> transforms{
        {"stamp", [kind](QByteArray &b) { ops::stampIdentity(b, kind, DeviceVariant::Pro); }},
        {"remap",
         [kind](QByteArray &b) { ops::remapInputs(b, kind, catalogue::InputMap::Hd500ToPro, {13, 16, 0}); }},
        {"edit",
         [kind](QByteArray &b) {
             // EditValues is filled directly here. CabChoice::none() takes the path that clears an
             // enable, while the first cab takes the one that writes a model.
             ops::applyEdits(b, kind,
                             EditValues{.amp1 = 6, .cab1 = CabChoice::of(2), .mic1 = 4, .amp2 = 8,
                                        .cab2 = CabChoice::none(), .mic2 = 1, .source1 = 12, .source2 = 4,
                                        .impedance = 2});
         }},
        {"switch", [kind](QByteArray &b) { ops::switchAmps(b, kind, AmpDirection::AmpToPreAmp); }},
    };

    for (const auto &[name, transform] : transforms) {
        // Every transform starts from the same source, so a difference belongs to the one named in
        // the message.
        QByteArray whole = source.left(size);
        transform(whole);
        // For a longer buffer the bytes past the kind's size are appended untouched, which is how
        // they must come out.
        const QByteArray expected =
            length <= size ? whole.left(length) : whole + source.mid(size, length - size);

        // An exact-size copy, so that the sanitizer sees any access past the end.
        QByteArray bytes = length == 0 ? QByteArray() : QByteArray(source.constData(), length);
        transform(bytes);
        const QString diff = difference(bytes, expected);
        // difference is called directly here, not through the macro, so that the name of the
        // transform can lead the message.
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), diff)));
        // QByteArray keeps a zero after its last byte. A write one byte too far would land on it
        // without changing the size or content compared above.
        QVERIFY2(bytes.constData()[bytes.size()] == '\0', name);
    }
}

// Provides a main without a GUI application; the tests work on byte buffers alone.
QTEST_GUILESS_MAIN(TestTransforms)
#include "tst_transforms.moc"
