// SPDX-License-Identifier: GPL-3.0-or-later
// Record of the larger models -> the HD 300/400 presets it yields.

#include "translate_support.h"

#include "formats/compactLayout.h"
#include "translate/effectMapping.h"
#include "translate/translate.h"

#include <QSet>
#include <QtTest>

using namespace tsupport;
using pm::translate::CompactOutput;
using pm::translate::CompactVariant;
using pm::translate::translateToCompact;

Q_DECLARE_METATYPE(CompactVariant)

namespace {

using FxList = QList<QList<int>>; // {block, category, model}

// Each entry must hold block, category and model, in that order. Effects not given an on-state or
// placement get the defaults of setEffect(), and only a dualAmp of 1 asks for a second amp.
QByteArray recordWith(const FxList &fx, int dualAmp = 0)
{
    QByteArray rec = familyRecord();
    for (const QList<int> &f : fx)
        setEffect(rec, f[0], f[1], f[2]);
    setByte(rec, 347, dualAmp);
    return rec;
}

// Keeps the order of the outputs, so comparing the result checks the order as well as the set.
QStringList suffixes(const std::vector<CompactOutput> &outs)
{
    QStringList s;
    for (const CompactOutput &o : outs)
        s << o.suffix;
    return s;
}

// The result points into outs, which must outlive it, and is null when no output has that suffix.
const CompactOutput *find(const std::vector<CompactOutput> &outs, const QString &suffix)
{
    for (const CompactOutput &o : outs)
        if (o.suffix == suffix)
            return &o;
    return nullptr;
}

// Where the code of a kind is written.
qsizetype codeOffset(Kind k)
{
    // The slots lie 8 bytes apart, while reverb and wah are single bytes just before them. The
    // second copy of a slot code, at 110 plus the kind, is not covered here.
    switch (k) {
    case Slot1: return 117;
    case Slot2: return 125;
    case Slot3: return 133;
    case Reverb: return 108;
    case Wah: return 109;
    }
    return -1;
}

// Offsets the second-amp companion rewrites.
QSet<qsizetype> ampFields()
{
    // The byte at 57 is listed whole although only its bit 7 belongs to the amp, so tests that
    // skip these offsets must check its other bits themselves.
    QSet<qsizetype> s{57, 59, 61, 76, 77};
    for (qsizetype p : {62, 64, 66, 68, 70, 72, 78, 80, 92, 94, 96, 98, 100}) {
        s.insert(p);
        s.insert(p + 1);
    }
    return s;
}

} // namespace

// Each test edits a few bytes or floats of a new-record image, translates it and reads the presets
// at fixed offsets. A preset's suffix has one digit per kind, in the order slot 1, slot 2, slot 3,
// reverb, wah: 0 for no such effect, otherwise the position of the chosen effect among those of
// its kind. With a second amp, every combination is followed by a companion whose suffix ends in
// 2ndAmp. Expected values come from the tables in the support header or are worked out by hand in
// the rows.
class TestTranslateToCompact : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The limit is 4136 bytes: one byte less yields no output at all, and extra bytes are ignored.
    void sourceSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("outputs");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one byte short") << 4135 << 0;
        QTest::newRow("exact") << 4136 << 1;
        QTest::newRow("longer") << 5000 << 1;
    }
    void sourceSize()
    {
        QFETCH(int, size);
        QFETCH(int, outputs);
        QByteArray rec = familyRecord();
        // Bytes beyond the image are filled with zeros, so the longer source has defined contents.
        rec.resize(size, '\0');
        QCOMPARE(int(translateToCompact(rec, CompactVariant::Hd300).size()), outputs);
    }

    // The new-record image has no effect the HD 300 can hold: one preset, the new-preset image
    // apart from the name and the fields of amp 1.
    void baseImage()
    {
        const auto outs = translateToCompact(familyRecord(), CompactVariant::Hd400);
        QCOMPARE(suffixes(outs), QStringList{"00000"});
        const QByteArray &out = outs[0].bytes;
        QCOMPARE(out.size(), 200);
        QCOMPARE(out.left(4), QByteArray("H3EP"));
        const QByteArray image = compactPreset();
        // Collects the offsets that may differ from the new-preset image. They are checked by
        // value further down, and everything else must equal the image.
        QSet<qsizetype> filled = ampFields();
        for (int i = 40; i < 56; ++i)
            filled.insert(i);
        for (qsizetype p = 0; p < 200; ++p)
            if (!filled.contains(p) && out[p] != image[p])
                QFAIL(qPrintable(QStringLiteral("offset %1 changed").arg(p)));
        QCOMPARE(out.mid(40, 16), QByteArray("New Tone        "));
        // Only the amp bit is set: without a threshold or wah block, bits 0 and 6 stay clear.
        QCOMPARE(int(byteAt(out, 57)), 0x80);
        QCOMPARE(int(byteAt(out, 59)), 14); // amp byte 11
        QCOMPARE(int(byteAt(out, 61)), 15); // cab byte 16
        QCOMPARE(int(byteAt(out, 76)), 7);
        QCOMPARE(int(byteAt(out, 77)), 0);
        // 0.5 times 32767 is 16383.5, and the fraction is cut off, not rounded.
        QCOMPARE(int(wordAt(out, 62)), 16383); // 0.5
    }

    void name_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("short, space padded") << QByteArray("Clean           ");
        // The explicit length is needed because the literal contains zero bytes, at which the
        // constructor would otherwise stop.
        QTest::newRow("raw bytes") << QByteArray("\x00\xFF\x80 a\x01\x7F      \x00z", 16);
    }
    void name()
    {
        QFETCH(QByteArray, name);
        QByteArray rec = familyRecord();
        // The name has to be exactly 16 bytes long. With any other length replace() would shift
        // the rest of the record and every later offset would be wrong.
        rec.replace(40, 16, name);
        rec.replace(56, 16, QByteArray("XXXXXXXXXXXXXXXX")); // bytes 17..32 of the name stay behind
        const auto outs = translateToCompact(rec, CompactVariant::Hd300);
        QCOMPARE(outs[0].bytes.mid(40, 16), name);
        // A zero here shows that the copy stops after 16 bytes, since the record continues with an
        // X.
        QCOMPARE(outs[0].bytes.at(56), '\0');
    }

    // A table row has two amp bytes for one ampModel, the full amp and its pre-amp version, which
    // differ only in the expected preAmp. A byte in neither column must give model 0 with preAmp
    // 0.
    void amp_data()
    {
        QTest::addColumn<int>("ampByte");
        QTest::addColumn<int>("ampModel");
        QTest::addColumn<int>("preAmp");
        for (const AmpRow &r : kAmpCodeRows) {
            QTest::addRow("amp byte %d", r.full) << r.full << r.ampModel << 0;
            QTest::addRow("pre-amp byte %d", r.pre) << r.pre << r.ampModel << 1;
        }
        QTest::newRow("miss 7") << 7 << 0 << 0;
        QTest::newRow("miss 26") << 26 << 0 << 0;
        QTest::newRow("miss 255") << 255 << 0 << 0;
    }
    void amp()
    {
        QFETCH(int, ampByte);
        QFETCH(int, ampModel);
        QFETCH(int, preAmp);
        QByteArray rec = familyRecord();
        // The amp byte is the last of the four type bytes of the block at 80.
        setByte(rec, 83, ampByte);
        const QByteArray out = translateToCompact(rec, CompactVariant::Hd300)[0].bytes;
        QCOMPARE(int(byteAt(out, 59)), ampModel);
        QCOMPARE(int(byteAt(out, 77)), preAmp);
        // Cross-checks two tables against each other: an amp byte must be in the printed pre-amp
        // set exactly when its row expects preAmp 1. The misses take part too and must not be in
        // the set.
        const bool inSet = QString::fromLatin1(kPreAmpSet).split(", ").contains(QString::number(ampByte));
        QCOMPARE(inSet, preAmp == 1);
    }

    void cab_data()
    {
        QTest::addColumn<int>("cabByte");
        QTest::addColumn<int>("cabEnable");
        QTest::addColumn<int>("cabModel");
        for (const Pair &p : pairs(kCompactCabRows))
            QTest::addRow("cab byte %d", p.from) << p.from << 1 << p.to;
        // With the cab switched off the result is 18 whatever the cab byte says, so the unknown
        // byte 200 does not count as a miss.
        QTest::newRow("no cab") << 3 << 0 << 18;
        QTest::newRow("no cab, unknown byte") << 200 << 0 << 18;
        // Any enable value other than 0 has to be tested as a cab: byte 0 gives cab 8 here, not
        // 18.
        QTest::newRow("enable 2 counts as a cab") << 0 << 2 << 8;
        // A cab byte without a table row gives model 0, which is distinct from the 18 that means
        // no cab.
        QTest::newRow("miss 7") << 7 << 1 << 0;
        QTest::newRow("miss 13") << 13 << 1 << 0;
        QTest::newRow("miss 19") << 19 << 1 << 0;
    }
    void cab()
    {
        QFETCH(int, cabByte);
        QFETCH(int, cabEnable);
        QFETCH(int, cabModel);
        QByteArray rec = familyRecord();
        setByte(rec, 595, cabByte);
        setByte(rec, 603, cabEnable);
        QCOMPARE(int(byteAt(translateToCompact(rec, CompactVariant::Hd300)[0].bytes, 61)), cabModel);
    }

    // Unlike the cab, the amp counts as on only when its enable byte is exactly 1.
    void ampOnAndMic_data()
    {
        QTest::addColumn<int>("amp1Enable");
        QTest::addColumn<int>("switches");
        QTest::newRow("on") << 1 << 0x80;
        QTest::newRow("off") << 0 << 0x00;
        QTest::newRow("2 is not on") << 2 << 0x00;
    }
    void ampOnAndMic()
    {
        QFETCH(int, amp1Enable);
        QFETCH(int, switches);
        QByteArray rec = familyRecord();
        setByte(rec, 88, amp1Enable);
        // The microphone of the first amp path; the byte after it, 4129, belongs to the second.
        setByte(rec, 4128, 5);
        const QByteArray out = translateToCompact(rec, CompactVariant::Hd300)[0].bytes;
        QCOMPARE(int(byteAt(out, 57)), switches);
        QCOMPARE(int(byteAt(out, 76)), 5);
    }

    // Every category/model pair, read as signed bytes, sorted as the printed tables say.
    void classification()
    {
        for (CompactVariant v : {CompactVariant::Hd300, CompactVariant::Hd400}) {
            for (int c = 0; c < 256; ++c)
                for (int m = 0; m < 256; ++m) {
                    // Bytes from 128 up turn negative, for instance 0xFF into -1, so the loops
                    // also cover values outside every table.
                    const int category = static_cast<std::int8_t>(c);
                    const int model = static_cast<std::int8_t>(m);
                    Expected e{};
                    const bool hit = expectedEffect(category, model, v == CompactVariant::Hd400, e);
                    const auto got = pm::translate::classifyEffect(category, model, v);
                    // Kind and code are compared only on a hit, as there is no result to compare
                    // them with otherwise. Both sides must agree on misses too.
                    if (got.has_value() != hit || (hit && (int(got->kind) != e.kind || got->code != e.code)))
                        QFAIL(qPrintable(QStringLiteral("category %1 model %2 variant %3").arg(category).arg(model).arg(int(v))));
                }
        }
    }

    // Each table row through the whole translation: one preset with the code at its destination.
    void effects_data()
    {
        QTest::addColumn<CompactVariant>("variant");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("model");
        // The kind doubles as the index of the digit in the suffix, so effects() can build the
        // expected suffix directly from it.
        QTest::addColumn<int>("kind"); // -1: dropped
        QTest::addColumn<int>("code");
        for (bool hd400 : {false, true}) {
            const CompactVariant v = hd400 ? CompactVariant::Hd400 : CompactVariant::Hd300;
            const char *name = hd400 ? "HD 400" : "HD 300";
            // Tables can name the same pair more than once, and the set keeps one row for each.
            // The key is category times 256 plus model, so category 10 with model 18 is 2578.
            QSet<int> seen;
            for (const EffectTableText &t : kEffectTables)
                for (const Pair &p : pairs(t.hd300)) {
                    // The keys come from the HD 300 column, but the expected kind and code are
                    // looked up for the variant being tested.
                    Expected e{};
                    const int key = t.category * 256 + p.from;
                    if (!seen.contains(key) && expectedEffect(t.category, p.from, hd400, e))
                    {
                        seen.insert(key);
                        QTest::addRow("%s category %d model %d", name, t.category, p.from)
                            << v << t.category << p.from << int(e.kind) << e.code;
                    }
                }
            // The next two rows share category 10 yet go to different slots, so the category alone
            // does not decide the destination.
            QTest::addRow("%s Obi Wah", name) << v << 10 << 18 << int(Slot2) << 64;
            QTest::addRow("%s Q Filter is slot 1", name) << v << 10 << 20 << int(Slot1) << 41;
            // The threshold has no digit in the suffix, as its values go to fields of their own,
            // so it counts as dropped here.
            QTest::addRow("%s threshold", name) << v << 0 << 17 << -1 << 0;
            QTest::addRow("%s category 3 model 50", name) << v << 3 << 50 << -1 << 0;
            QTest::addRow("%s category 4 model 40", name) << v << 4 << 40 << -1 << 0;
            QTest::addRow("%s category 6 model 10", name) << v << 6 << 10 << -1 << 0;
            // Model 4 stays the same throughout, so the category is the reason for the drop.
            for (int c : {1, 7, 8, 11, 13, 0x80, 0xFF})
                QTest::addRow("%s category %d", name, c) << v << c << 4 << -1 << 0;
        }
    }
    void effects()
    {
        QFETCH(CompactVariant, variant);
        QFETCH(int, category);
        QFETCH(int, model);
        QFETCH(int, kind);
        QFETCH(int, code);
        // The effect sits in block 3, away from the first block, although its digit must still be
        // 1 because it is the first of its kind.
        const auto outs = translateToCompact(recordWith({{3, category, model}}), variant);
        QString suffix("00000");
        if (kind >= 0)
            suffix[kind] = u'1';
        QCOMPARE(suffixes(outs), QStringList{suffix});
        const QByteArray &out = outs[0].bytes;
        const QByteArray image = compactPreset();
        // Looks at all five destinations, so a code written to the wrong place fails just as a
        // missing one does. Destinations without an effect must keep the code of the new-preset
        // image.
        for (Kind k : {Slot1, Slot2, Slot3, Reverb, Wah}) {
            const qsizetype at = codeOffset(k);
            QCOMPARE(int(byteAt(out, at)), k == kind ? code : int(byteAt(image, at)));
            // For slots the same code must also appear in the second copy, at 110 to 112.
            if (k <= Slot3)
                QCOMPARE(int(byteAt(out, 110 + k)), k == kind ? code : int(byteAt(image, 110 + k)));
        }
    }

    void combinations_data()
    {
        QTest::addColumn<FxList>("fx");
        QTest::addColumn<int>("dualAmp");
        QTest::addColumn<QStringList>("expected");
        const QList<int> slot1a{5, 10}, slot1b{0, 11}, slot2a{3, 32}, slot2b{10, 17}, slot3{2, 17}, reverbA{4, 30},
            reverbB{4, 31}, wah{6, 11};
        // Puts the block number in front of a category and model pair, so one effect can be reused
        // in different blocks.
        auto at = [](int k, const QList<int> &fx) { return QList<int>{k, fx[0], fx[1]}; };
        QTest::newRow("no effects") << FxList{} << 0 << QStringList{"00000"};
        QTest::newRow("no effects, second amp") << FxList{} << 1 << QStringList{"00000", "000002ndAmp"};
        // The list is not sorted by block, which does not matter: effects are numbered by the
        // block they sit in, here 2 before 5 for slot 1.
        const FxList twoSlot1{at(2, slot1a), at(5, slot1b), at(3, slot3), at(6, reverbA)};
        QTest::newRow("two slot-1, slot 3, reverb") << twoSlot1 << 0 << QStringList{"10110", "20110"};
        // Each companion comes directly after its own combination, not after all the combinations.
        QTest::newRow("two slot-1, slot 3, reverb, second amp")
            << twoSlot1 << 1 << QStringList{"10110", "101102ndAmp", "20110", "201102ndAmp"};
        QTest::newRow("dualAmp 2 is no second amp") << twoSlot1 << 2 << QStringList{"10110", "20110"};
        // Two effects each for slot 1, slot 2 and reverb and one each for slot 3 and wah give 2 *
        // 2 * 1 * 2 * 1 = 8 presets. The expected order changes later digits fastest, so the
        // reverb digit alternates first and the slot 1 digit changes only halfway.
        const FxList mix{at(0, slot1a), at(1, slot2a), at(2, slot3), at(3, reverbA),
                         at(4, wah),    at(5, slot1b), at(6, slot2b), at(7, reverbB)};
        QTest::newRow("2, 2, 1, 2, 1") << mix << 0
                                       << QStringList{"11111", "11121", "12111", "12121",
                                                      "21111", "21121", "22111", "22121"};
        FxList wahs;
        QStringList eight;
        for (int k = 0; k < 8; ++k) {
            // Eight blocks can hold at most eight effects of a kind, so one digit per kind is
            // enough. Here the last digit runs from 1 to 8.
            wahs << at(k, {6, 11 + k});
            eight << QStringLiteral("0000%1").arg(k + 1);
        }
        QTest::newRow("eight wahs") << wahs << 0 << eight;
        // Seven occupied blocks still give a single combination. The second amp is switched on to
        // show that the companion does not depend on any effect.
        const FxList ignored{{0, 0, 17}, {1, 1, 5}, {2, 7, 4}, {3, 8, 0}, {4, 11, 2}, {5, 13, 255}, {6, 0xFF, 11}};
        QTest::newRow("threshold and categories without counterpart") << ignored << 1
                                                                       << QStringList{"00000", "000002ndAmp"};
    }
    void combinations()
    {
        QFETCH(FxList, fx);
        QFETCH(int, dualAmp);
        QFETCH(QStringList, expected);
        const auto outs = translateToCompact(recordWith(fx, dualAmp), CompactVariant::Hd300);
        QCOMPARE(suffixes(outs), expected);
        for (const CompactOutput &o : outs)
            QCOMPARE(o.bytes.size(), 200);
    }

    // Each combination holds the i-th effect of each kind, counted in block order.
    void combinationContents()
    {
        // Slot 1: blocks 0 (code 26) and 5 (19); slot 2: 1 (6) and 6 (5); slot 3: 2 (7);
        // reverb: 3 (10) and 7 (85); wah: 4 (0).
        const FxList mix{{0, 5, 10}, {1, 3, 32}, {2, 2, 17}, {3, 4, 30}, {4, 6, 11}, {5, 0, 11}, {6, 10, 17}, {7, 4, 31}};
        QByteArray rec = recordWith(mix);
        // Block k gets k / 8, a value a float holds exactly, so a parameter word reveals which
        // block it was taken from.
        for (int k = 0; k < 8; ++k)
            setFloat(rec, blockAt(k) + 20, 0.125f * float(k)); // first parameter tells the blocks apart
        const auto outs = translateToCompact(rec, CompactVariant::Hd300);
        const QList<QList<int>> codes{{26, 19}, {6, 5}, {7}, {10, 85}, {0}};
        const QList<QList<int>> blocks{{0, 5}, {1, 6}, {2}, {3, 7}, {4}};
        QCOMPARE(int(outs.size()), 8);
        for (const CompactOutput &o : outs) {
            for (Kind k : {Slot1, Slot2, Slot3, Reverb, Wah}) {
                // The digit counts from 1 and the lists below from 0. Every kind has at least one
                // effect here, so the digit is never 0.
                const int i = o.suffix[k].digitValue() - 1;
                QCOMPARE(int(byteAt(o.bytes, codeOffset(k))), codes[k][i]);
                const int block = blocks[k][i];
                // First parameter word of each kind: 140 for slot 1, 150 for slot 2, 162 for slot
                // 3, which starts two bytes later than the spacing of ten suggests, and 176 for
                // reverb.
                const qsizetype word = k <= Slot3 ? 140 + 10 * k + (k == Slot3 ? 2 : 0) : 176;
                // The wah is left out because its parameter is stored as a single byte, not as a
                // word. For block 5 the expected word is 32767 * 5 / 8 = 20479 in integer
                // division.
                if (k != Wah)
                    QCOMPARE(int(wordAt(o.bytes, word)), 32767 * block / 8);
            }
        }
        // The description's example: "10110" holds block 2's slot-1 effect, "20110" block 5's.
        const auto pair = translateToCompact(recordWith({{2, 5, 10}, {5, 0, 11}, {3, 2, 17}, {6, 4, 30}}),
                                             CompactVariant::Hd300);
        QCOMPARE(int(byteAt(find(pair, "10110")->bytes, 117)), 26);
        QCOMPARE(int(byteAt(find(pair, "20110")->bytes, 117)), 19);
        // The two presets must agree wherever slot 1 has no part: the reverb code, the slot 3
        // copy, the slot 3 fields, and the parameter words of slot 3 and reverb.
        for (const auto &[from, size] : QList<QPair<int, int>>{{108, 1}, {112, 1}, {130, 8}, {162, 10}, {176, 10}})
            QCOMPARE(find(pair, "10110")->bytes.mid(from, size), find(pair, "20110")->bytes.mid(from, size));
    }

    // The companion differs from its combination only in the amp fields and bit 7 of switches.
    void secondAmp_data()
    {
        // Only the settings of the second path vary. The first path is the same in both rows, so
        // its expected values stay fixed.
        QTest::addColumn<int>("amp2Enable");
        QTest::addColumn<int>("cab2Enable");
        QTest::addColumn<int>("cabModel");
        QTest::newRow("amp 2 on, cab") << 1 << 1 << 2;
        QTest::newRow("amp 2 off, no cab") << 0 << 0 << 18;
    }
    void secondAmp()
    {
        QFETCH(int, amp2Enable);
        QFETCH(int, cab2Enable);
        QFETCH(int, cabModel);
        QByteArray rec = recordWith({{1, 5, 10}, {2, 6, 12}, {4, 4, 31}}, 1);
        // The two paths get different amp bytes, 5 for ampModel 0 and 92 for ampModel 29 with
        // preAmp 1, so a companion that kept a value of the first amp would be noticed.
        setByte(rec, 83, 5);
        setByte(rec, 88, 1);
        setByte(rec, 339, 92);
        setByte(rec, 344, amp2Enable);
        setByte(rec, 851, 12);
        setByte(rec, 859, cab2Enable);
        setByte(rec, 4129, 3);
        const auto outs = translateToCompact(rec, CompactVariant::Hd300);
        QCOMPARE(suffixes(outs), (QStringList{"10011", "100112ndAmp"}));
        const QByteArray &main = outs[0].bytes;
        const QByteArray &second = outs[1].bytes;
        const QSet<qsizetype> amp = ampFields();
        // Reverb, wah and slot data must be identical in both presets, as the companion repeats
        // the same combination with the other amp.
        for (qsizetype p = 0; p < 200; ++p)
            if (!amp.contains(p))
                QCOMPARE(second[p], main[p]);
        QCOMPARE(int(byteAt(main, 57)), 0xC0);
        // 0x40 is the wah bit and has to survive in the companion; 0x80 alone follows the second
        // amp's enable byte.
        QCOMPARE(int(byteAt(second, 57)), amp2Enable == 1 ? 0xC0 : 0x40);
        QCOMPARE(int(byteAt(main, 59)), 0);
        QCOMPARE(int(byteAt(second, 59)), 29);
        QCOMPARE(int(byteAt(second, 77)), 1);
        QCOMPARE(int(byteAt(second, 61)), cabModel);
        QCOMPARE(int(byteAt(second, 76)), 3);
    }

    // Amp words of both amp paths, filled with distinct values k / 64 at once.
    void ampWords_data()
    {
        QTest::addColumn<int>("amp1");
        QTest::addColumn<int>("amp2");
        QTest::addColumn<int>("word");
        // Offsets of the float in amp path 1, in path 2, and of the word both end up in. The paths
        // are mostly 256 bytes apart, but not in the rows for 78 and 80, and the words for 180 and
        // 200 are in reverse order, so no offset can be computed from its neighbour.
        const QList<QList<int>> rows{{100, 356, 62},  {120, 376, 64},  {140, 396, 66},  {160, 416, 68},
                                     {180, 436, 72},  {200, 456, 70},  {3444, 3452, 78}, {3492, 3496, 80},
                                     {300, 556, 100}, {240, 496, 94},  {220, 476, 92},  {260, 516, 96},
                                     {280, 536, 98}};
        for (const QList<int> &r : rows)
            QTest::addRow("%d / %d -> %d", r[0], r[1], r[2]) << r[0] << r[1] << r[2];
    }
    void ampWords()
    {
        QFETCH(int, amp1);
        QFETCH(int, amp2);
        QFETCH(int, word);
        // These two lists must stay in step with the rows of ampWords_data(), because the position
        // of an offset determines the value it is given.
        const QList<int> amp1Floats{100, 120, 140, 160, 180, 200, 220, 240, 260, 280, 300, 3444, 3492};
        const QList<int> amp2Floats{356, 376, 396, 416, 436, 456, 476, 496, 516, 536, 556, 3452, 3496};
        QByteArray rec = familyRecord();
        setByte(rec, 347, 1);
        for (int i = 0; i < amp1Floats.size(); ++i) {
            // Path 1 gets 1/64 to 13/64 and path 2 gets 21/64 to 33/64. No value occurs twice, so
            // a word read from the wrong field or the wrong path cannot match by chance.
            setFloat(rec, amp1Floats[i], float(i + 1) / 64.0f);
            setFloat(rec, amp2Floats[i], float(i + 21) / 64.0f);
        }
        const auto outs = translateToCompact(rec, CompactVariant::Hd300);
        QCOMPARE(int(outs.size()), 2);
        // Repeats the conversion in integers, cutting off the fraction: offset 100 is first in its
        // list and gives 32767 / 64 = 511.
        QCOMPARE(int(wordAt(outs[0].bytes, word)), (amp1Floats.indexOf(amp1) + 1) * 32767 / 64);
        // Offset 356 is first in the second list and gives 21 * 32767 / 64 = 10751.
        QCOMPARE(int(wordAt(outs[1].bytes, word)), (amp2Floats.indexOf(amp2) + 21) * 32767 / 64);
    }

    // Slot flags from the block's on-state at +8 (the byte the translation into the family
    // writes) and its placement; +11 is not the on-state.
    void slotFlags_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("enable");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("flags"); // -1: the new preset's value
        // An on-state of 1 contributes 4 and a placement of 3 to 5 contributes 2, so on with
        // placement 4 gives 6 and off with placement 1 gives 0. If the on-state is neither 0 nor
        // 1, or the placement is above 5, the flags keep the value of the new-preset image.
        const QList<QList<int>> rows{{1, 1, 0, 4}, {1, 0, 2, 4}, {1, 1, 3, 6}, {1, 0, 4, 6}, {1, 1, 5, 6},
                                     {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1, 5, 2}, {0, 0, 3, 2}, {2, 1, 0, -1},
                                     {1, 1, 6, -1}, {0, 0, 255, -1}, {255, 1, 4, -1}};
        for (int slot = 1; slot <= 3; ++slot)
            for (const QList<int> &r : rows)
                QTest::addRow("slot %d, +8 %d, +11 %d, placement %d", slot, r[0], r[1], r[2])
                    << slot << r[0] << r[1] << r[2] << r[3];
    }
    void slotFlags()
    {
        QFETCH(int, slot);
        QFETCH(int, enable);
        QFETCH(int, active);
        QFETCH(int, placement);
        QFETCH(int, flags);
        // One effect for each slot, picked by its category and model, so the same rows can test
        // all three flag bytes.
        const QList<QList<int>> effect{{5, 10}, {3, 32}, {2, 17}};
        QByteArray rec = familyRecord();
        setEffect(rec, 4, effect[slot - 1][0], effect[slot - 1][1], enable, placement);
        // Written after setEffect() so that the byte at +11 holds the row's value, often the
        // opposite of the on-state.
        setByte(rec, blockAt(4) + 11, active);
        const QByteArray out = translateToCompact(rec, CompactVariant::Hd300)[0].bytes;
        // The flag bytes are at 114, 122 and 130.
        const qsizetype at = 114 + 8 * (slot - 1);
        QCOMPARE(int(byteAt(out, at)), flags >= 0 ? flags : int(byteAt(compactPreset(), at)));
    }

    void reverbPlacement_data()
    {
        QTest::addColumn<QList<int>>("placements"); // of reverbs in blocks 1, 2, ...
        QTest::addColumn<QList<int>>("bit3");      // per output
        // Placements 0 to 2 leave bit 3 clear, and 3 to 5 set it to 8.
        QTest::newRow("0") << QList<int>{0} << QList<int>{0};
        QTest::newRow("2") << QList<int>{2} << QList<int>{0};
        QTest::newRow("3") << QList<int>{3} << QList<int>{8};
        QTest::newRow("5") << QList<int>{5} << QList<int>{8};
        QTest::newRow("6 keeps the base") << QList<int>{6} << QList<int>{0};
        // Outside both ranges is the base value, not what an earlier combination set.
        QTest::newRow("5 then 9") << QList<int>{5, 9} << QList<int>{8, 0};
        QTest::newRow("9 then 4") << QList<int>{9, 4} << QList<int>{0, 8};
    }
    void reverbPlacement()
    {
        QFETCH(QList<int>, placements);
        QFETCH(QList<int>, bit3);
        QByteArray rec = familyRecord();
        // All reverbs are of the same kind, so each one yields its own output, in block order.
        // They are switched off at +8, which must not affect the placement bit.
        for (int i = 0; i < placements.size(); ++i)
            setEffect(rec, 1 + i, 4, 30 + i, 0, placements[i]);
        const auto outs = translateToCompact(rec, CompactVariant::Hd300);
        QCOMPARE(int(outs.size()), bit3.size());
        // The mask leaves the amp bit out of the comparison.
        for (std::size_t i = 0; i < outs.size(); ++i)
            QCOMPARE(int(byteAt(outs[i].bytes, 57) & 0x08), bit3[int(i)]);
    }

    void threshold_data()
    {
        QTest::addColumn<QList<float>>("first");  // +20, +40 of each threshold block, in block order
        QTest::addColumn<int>("thresholdWord");
        QTest::addColumn<int>("thresholdWord2");
        QTest::addColumn<int>("bit0");
        // Without a threshold block both words keep the values of the new-preset image, and bit 0
        // stays clear.
        QTest::newRow("none") << QList<float>{} << 0xE890 << 0x0E2F << 0;
        // The first word is 65536 minus the value times 9704: 0.5 gives 65536 - 4852 = 60684,
        // which is 0xED0C. The second is an ordinary word, 0.25 * 32767 cut off to 8191.
        QTest::newRow("0.5, 0.25") << QList<float>{0.5f, 0.25f} << 0xED0C << 8191 << 1;
        QTest::newRow("1.0, 1.0") << QList<float>{1.0f, 1.0f} << 55832 << 32767 << 1;
        // 65536 - 0 does not fit: the top word is stored, which reads back as about 0.
        QTest::newRow("0.0, 0.0") << QList<float>{0.0f, 0.0f} << 0xFFFF << 0 << 1;
        // Two threshold blocks do not make two presets. The values of the later one remain: 65536
        // - 0.25 * 9704 = 63110, and 0.5 gives 16383.
        QTest::newRow("later block wins") << QList<float>{0.5f, 0.25f, 0.25f, 0.5f} << 63110 << 16383 << 1;
    }
    void threshold()
    {
        QFETCH(QList<float>, first);
        QFETCH(int, thresholdWord);
        QFETCH(int, thresholdWord2);
        QFETCH(int, bit0);
        QByteArray rec = familyRecord();
        for (int i = 0; i + 1 < first.size(); i += 2) {
            // The list holds two floats per block, so i is 0 and then 2, which selects blocks 0
            // and 4.
            const int k = 2 * i; // blocks 0, 4
            setEffect(rec, k, 0, 17);
            setFloat(rec, blockAt(k) + 20, first[i]);
            setFloat(rec, blockAt(k) + 40, first[i + 1]);
        }
        const auto outs = translateToCompact(rec, CompactVariant::Hd300);
        // However many threshold blocks there are, they add no combination and no digit.
        QCOMPARE(suffixes(outs), QStringList{"00000"});
        QCOMPARE(int(wordAt(outs[0].bytes, 88)), thresholdWord);
        QCOMPARE(int(wordAt(outs[0].bytes, 90)), thresholdWord2);
        QCOMPARE(int(byteAt(outs[0].bytes, 57) & 0x01), bit0);
    }

    void wah_data()
    {
        QTest::addColumn<float>("position");
        QTest::addColumn<int>("level");
        QTest::newRow("0") << 0.0f << 0;
        // 0.5 * 255 is 127.5, cut off to 127.
        QTest::newRow("0.5") << 0.5f << 127;
        // A level divided by 255 must come back as the same level, although the quotient is not
        // exact as a float.
        QTest::newRow("128 / 255") << 128.0f / 255.0f << 128;
        QTest::newRow("1") << 1.0f << 255;
    }
    void wah()
    {
        QFETCH(float, position);
        QFETCH(int, level);
        QByteArray rec = familyRecord();
        setEffect(rec, 2, 6, 16, 0); // off at +8: the wah is still switched on
        setFloat(rec, blockAt(2) + 20, position);
        const QByteArray out = translateToCompact(rec, CompactVariant::Hd400)[0].bytes;
        QCOMPARE(int(byteAt(out, 109)), 6);
        QCOMPARE(int(byteAt(out, 186)), level);
        // The amp bit from the record image plus the wah bit. The wah block alone sets the bit,
        // whatever its on-state.
        QCOMPARE(int(byteAt(out, 57)), 0xC0);
    }

    // Float to word at the edges, through the five words of slot 2 (the fifth is at 160; 158 is
    // never written) and the four reverb words (the fourth at 184; 182 is never written).
    void words_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<int>("word");
        QTest::newRow("0") << 0.0f << 0;
        // About 0.03 of a step, which is cut off to 0.
        QTest::newRow("1e-6") << 1e-6f << 0;
        QTest::newRow("0.5") << 0.5f << 16383;
        // 0.99999 * 32767 is about 32766.7. Rounding would give 32767, so this row fails if the
        // conversion stops truncating.
        QTest::newRow("0.99999") << 0.99999f << 32766;
        QTest::newRow("1") << 1.0f << 32767;
    }
    void words()
    {
        QFETCH(float, x);
        QFETCH(int, word);
        QByteArray rec = familyRecord();
        setEffect(rec, 1, 3, 32);
        setEffect(rec, 2, 4, 30);
        // Parameters lie 20 bytes apart, starting at +20. Only the last word of each effect
        // receives the value under test: the fifth parameter for slot 2, the fourth for the
        // reverb. The others get 0.25, so a shifted offset shows up as 8191 in the wrong place.
        for (int n = 1; n <= 5; ++n) {
            setFloat(rec, blockAt(1) + 20 * n, n == 5 ? x : 0.25f);
            setFloat(rec, blockAt(2) + 20 * n, n == 4 ? x : 0.25f);
        }
        const QByteArray out = translateToCompact(rec, CompactVariant::Hd300)[0].bytes;
        for (qsizetype p : {150, 152, 154, 156, 176, 178, 180})
            QCOMPARE(int(wordAt(out, p)), 8191);
        QCOMPARE(int(wordAt(out, 160)), word);
        QCOMPARE(int(wordAt(out, 184)), word);
        // The words at 158 and 182 interrupt the two runs. A parameter written straight on after
        // the fourth or third word would land there and leave a value other than 0.
        QCOMPARE(int(wordAt(out, 158)), 0);
        QCOMPARE(int(wordAt(out, 182)), 0);
    }
};

// Creates a core application without a GUI and runs every test slot of the class.
QTEST_GUILESS_MAIN(TestTranslateToCompact)
#include "tst_translateToCompact.moc"
