// SPDX-License-Identifier: GPL-3.0-or-later
// Properties over many generated presets: the round trip HD 300/400 -> family -> HD 300/400,
// and that every translated record holds only block types the device knows.

#include "translate_support.h"

#include "model/deviceModels.h"
#include "translate/translate.h"

#include <QMap>
#include <QSet>
#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

using namespace tsupport;
using pm::translate::CompactVariant;

// QTest::addColumn and QFETCH carry test values through QVariant, which needs the enum registered
// as a metatype.
Q_DECLARE_METATYPE(CompactVariant)

namespace {

// The codes a unit's presets hold, per destination: the codes of the mapping tables of its
// variant (what the unit's own editor writes).
QMap<int, QList<int>> unitCodes(bool hd400)
{
    // Keyed by Kind. A kind that no table row reaches gets no entry, and a later lookup in the
    // const map then yields an empty list.
    QMap<int, QList<int>> codes;
    for (const EffectTableText &t : kEffectTables)
        for (int m = 0; m < 128; ++m) {
            // Several category and model pairs can share one code, so a code is appended only on
            // its first appearance. Model numbers run over 0..127, the non-negative half of a
            // signed byte.
            Expected e{};
            if (expectedEffect(t.category, m, hd400, e) && !codes[e.kind].contains(e.code))
                codes[e.kind].append(e.code);
        }
    // Sorting makes the order depend on the codes alone, not on the order of the tables, so preset
    // i gets the same code if the tables are rearranged.
    for (QList<int> &l : codes)
        std::sort(l.begin(), l.end());
    return codes;
}

// The upper bound of bounded() is exclusive, so the index always fits, but the list must not be
// empty.
int pick(QRandomGenerator &rng, const QList<int> &from) { return from[int(rng.bounded(from.size()))]; }

// Offsets of 16-bit words, so each entry covers its own byte and the next one.
const QList<int> kAmpWords{62, 64, 66, 68, 70, 72, 78, 80, 92, 94, 96, 98, 100};
// The steps of two break at 158 and 182, which lie between the parameter words of slot 2 and of
// the reverb but belong to no field. The word at 88 is left out too, because it has a narrower
// range and is drawn separately.
const QList<int> kEffectWords{90, 140, 142, 144, 146, 148, 150, 152, 154, 156, 160, 162, 164, 166, 168, 170,
                              176, 178, 180, 184};
// In order: amp on, wah on, reverb placement and threshold on. The other bits of the byte at 57
// stay 0 in generated presets.
const QList<int> kSwitchBits{0x80, 0x40, 0x08, 0x01};

// A preset of the unit: preset i takes the i-th code of every list (so a run of presets as long
// as the longest list covers every code), the rest at random.
QByteArray generatedPreset(int i, const QMap<int, QList<int>> &codes, QRandomGenerator &rng)
{
    // Starting from the new-preset image gives the bytes that no field names a known value, which
    // roundTrip() later expects back unchanged.
    QByteArray p = compactPreset();
    // Name bytes take any value, zero and non-ASCII included, because the name has to survive as
    // raw bytes and not as text.
    for (int n = 0; n < 16; ++n)
        setByte(p, 40 + n, int(rng.bounded(256)));
    int switches = 0;
    for (int bit : kSwitchBits)
        if (rng.bounded(2))
            switches |= bit;
    setByte(p, 57, switches);
    setByte(p, 59, i % 30);
    // preAmp changes only after a full run of 30 amps: preset 29 is amp 29 with preAmp 0, preset
    // 30 is amp 0 with preAmp 1. Sixty presets therefore cover every pair.
    setByte(p, 77, (i / 30) % 2);
    setByte(p, 61, i % 19);
    setByte(p, 76, i % 8);
    // Words stay within 0..32767, the range that the floats 0.0 to 1.0 map to.
    for (int w : kAmpWords + kEffectWords)
        setWord(p, w, std::uint16_t(rng.bounded(32768)));
    // The threshold word runs downwards from the top of the 16-bit range: 55832 stands for 1.0 and
    // 65535 for about 0. The draw covers exactly 55832..65535, as lower values have no float
    // within 0..1.
    setWord(p, 88, std::uint16_t(55832 + rng.bounded(65536 - 55832)));
    const QList<int> slotCode{117, 125, 133};
    for (int s = 0; s < 3; ++s) {
        // The list must hold at least one code, since the index is taken modulo its size.
        const QList<int> &c = codes[Slot1 + s];
        setByte(p, slotCode[s], c[i % c.size()]);
        // The slot's code is stored a second time at 110..112. Both places get the same value,
        // otherwise the copy could not come back equal.
        setByte(p, 110 + s, c[i % c.size()]);
        // The four flag values combine on (4) or off (0) with the later placement (2) or the
        // earlier one (0).
        setByte(p, 114 + 8 * s, pick(rng, {0, 2, 4, 6}));
    }
    setByte(p, 108, codes[Reverb][i % codes[Reverb].size()]);
    setByte(p, 109, codes[Wah][i % codes[Wah].size()]);
    setByte(p, 186, int(rng.bounded(256)));
    return p;
}

// Offsets of every field the translations read or write.
const QSet<qsizetype> &namedOffsets()
{
    // Built once on first use, because the set is consulted for 200 bytes of every generated
    // preset.
    static const QSet<qsizetype> named = [] {
        QSet<qsizetype> s;
        // Both ends of the range are included, so a word at offset w is added as w to w + 1.
        auto add = [&](qsizetype from, qsizetype to) {
            for (qsizetype p = from; p <= to; ++p)
                s.insert(p);
        };
        add(40, 55);
        for (qsizetype p : {57, 59, 61, 76, 77, 108, 109, 110, 111, 112, 114, 117, 122, 125, 130, 133, 186})
            s.insert(p);
        add(62, 73);
        add(78, 81);
        add(88, 101);
        add(140, 157);
        add(160, 171);
        add(176, 181);
        add(184, 185);
        return s;
    }();
    return named;
}

// Differences of one field over a whole run: how many presets changed it, and the largest absolute
// change.
struct FieldStats {
    int differing = 0;
    int maxStep = 0;
};

} // namespace

// Checks properties of the translations instead of single table rows. The round trip gathers
// differences per field over many presets and judges them at the end, the switch test pins down
// the one lasting change to the byte at 57, and the block test feeds known and unknown codes
// through the first translation and looks up every resulting block type. Qt Test runs each method
// once per row of its _data function.
class TestTranslateProperties : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<CompactVariant>("variant");
        QTest::newRow("HD 300") << CompactVariant::Hd300;
        QTest::newRow("HD 400") << CompactVariant::Hd400;
    }
    // Each preset holds one effect of every kind and no second amp, so the way back must yield
    // exactly one preset, with suffix 11111. Most fields are not compared on the spot but noted by
    // name, so that the loop at the end can apply a tolerance to each.
    void roundTrip()
    {
        QFETCH(CompactVariant, variant);
        const bool hd400 = variant == CompactVariant::Hd400;
        const QMap<int, QList<int>> codes = unitCodes(hd400);
        // A fixed seed per variant makes every run produce the same presets. The generator runs on
        // from preset to preset, so preset i cannot be recreated without drawing those before it.
        QRandomGenerator rng(hd400 ? 400 : 300);
        // Ten rounds of the 60 amp and preAmp pairs. The count must not fall below the longest
        // code list, or some codes would go untested.
        const int count = 600;

        QMap<QString, FieldStats> stats;
        // The lookup creates an entry even when the values agree, so the final loop has to skip
        // fields without differences.
        auto note = [&](const QString &field, int a, int b) {
            FieldStats &s = stats[field];
            if (a != b) {
                ++s.differing;
                s.maxStep = std::max(s.maxStep, std::abs(a - b));
            }
        };
        QList<int> cabsChanged;
        for (int i = 0; i < count; ++i) {
            const QByteArray src = generatedPreset(i, codes, rng);
            const auto record = pm::translate::translateToRecord(src);
            // The result must be checked before it is dereferenced on the next line.
            QVERIFY(record);
            const auto back = pm::translate::translateToCompact(*record, variant);
            QCOMPARE(int(back.size()), 1);
            QCOMPARE(back[0].suffix, QStringLiteral("11111"));
            const QByteArray &out = back[0].bytes;

            QCOMPARE(out.mid(40, 16), src.mid(40, 16));
            // Each bit is noted under its own name, padded to two hex digits as in "0x01", so the
            // names match the entries of the allowed list.
            for (int bit : kSwitchBits)
                note(QStringLiteral("switches bit 0x%1").arg(bit, 2, 16, QChar('0')), byteAt(src, 57) & bit,
                     byteAt(out, 57) & bit);
            // The strings are more than labels: the final loop selects the rule for a field by its
            // name, so renaming one here means renaming it there.
            const QList<QPair<const char *, int>> bytes{
                {"ampModel", 59}, {"preAmp", 77}, {"cabModel", 61}, {"micModel", 76}, {"reverbModel", 108},
                {"wahModel", 109}, {"slot 1 model", 117}, {"slot 2 model", 125}, {"slot 3 model", 133},
                {"slot 1 copy", 110}, {"slot 2 copy", 111}, {"slot 3 copy", 112}, {"slot 1 flags", 114},
                {"slot 2 flags", 122}, {"slot 3 flags", 130}, {"wahPosition", 186}};
            for (const auto &[field, at] : bytes)
                note(QString::fromLatin1(field), byteAt(src, at), byteAt(out, at));
            // Packs both cab numbers into one int, source times 256 plus result, so that a change
            // from 0 to 8 is recorded as 8.
            if (byteAt(src, 61) != byteAt(out, 61))
                cabsChanged << byteAt(src, 61) * 256 + byteAt(out, 61);
            for (int w : kAmpWords + kEffectWords)
                note(QStringLiteral("word at %1").arg(w), wordAt(src, w), wordAt(out, w));
            note(QStringLiteral("thresholdWord"), wordAt(src, 88), wordAt(out, 88));

            // The threshold and wah blocks always exist after the first translation, and the way
            // back switches both on.
            QCOMPARE(byteAt(out, 57) & 0x41, 0x41);
            // Bytes no field names come back as they were.
            for (qsizetype at = 0; at < 200; ++at)
                if (!namedOffsets().contains(at) && out[at] != src[at])
                    QFAIL(qPrintable(QStringLiteral("preset %1: unnamed byte %2 changed").arg(i).arg(at)));
        }

        // What does not come back, and why (tables and fields that are not inverse):
        //  - bits 0 and 6 of switches: see above;
        //  - cabModel 0: the code table lacks it, the record gets cab byte 0, which is cab 8;
        //  - words and the wah position: truncation may lose one step.
        const QStringList oneStep{"thresholdWord", "wahPosition"};
        // These fields may change by any amount, and a field in neither list nor among the words
        // must not change at all. For cabModel the loop after this one narrows the permission to a
        // single change.
        const QStringList allowed{"switches bit 0x01", "switches bit 0x40", "cabModel"};
        for (auto it = stats.cbegin(); it != stats.cend(); ++it) {
            if (!it->differing)
                continue;
            qInfo("%s: %d of %d differ, by at most %d", qPrintable(it.key()), it->differing, count, it->maxStep);
            // Fields named "word at ..." are recognised by their prefix. "thresholdWord" does not
            // start that way and therefore needs its place in the oneStep list.
            if (it.key().startsWith(QLatin1String("word")) || oneStep.contains(it.key()))
                QVERIFY2(it->maxStep <= 1, qPrintable(it.key()));
            else
                QVERIFY2(allowed.contains(it.key()), qPrintable(it.key()));
        }
        for (int c : cabsChanged)
            QCOMPARE(c, 0 * 256 + 8);
    }

    // Switch bits 0 and 6 come back set: the bypassed threshold or wah is switched on again.
    void onStatesThatComeBackOn_data()
    {
        // The expected value is the input with 0x41 added by a bitwise or; 0x08 becomes 0x49,
        // while 0xC9 already has both bits and stays as it is.
        QTest::addColumn<int>("switches");
        QTest::addColumn<int>("back");
        QTest::newRow("all off") << 0x00 << 0x41;
        QTest::newRow("amp only") << 0x80 << 0xC1;
        QTest::newRow("all on") << 0xC9 << 0xC9;
        QTest::newRow("reverb post") << 0x08 << 0x49;
    }
    void onStatesThatComeBackOn()
    {
        QFETCH(int, switches);
        QFETCH(int, back);
        QByteArray src = compactPreset();
        setByte(src, 57, switches);
        const auto out = pm::translate::translateToCompact(*pm::translate::translateToRecord(src), CompactVariant::Hd300);
        QCOMPARE(int(byteAt(out[0].bytes, 57)), back);
    }

    // Every block of every translated record is empty or a model the device has.
    void blockTypesKnown_data()
    {
        // A row carries whole lists of codes, one per destination, and the test walks through all
        // five at the same time.
        QTest::addColumn<QList<int>>("slot1");
        QTest::addColumn<QList<int>>("slot2");
        QTest::addColumn<QList<int>>("slot3");
        QTest::addColumn<QList<int>>("reverb");
        QTest::addColumn<QList<int>>("wah");
        for (bool hd400 : {false, true}) {
            const QMap<int, QList<int>> c = unitCodes(hd400);
            QTest::newRow(hd400 ? "HD 400 codes" : "HD 300 codes")
                << c[Slot1] << c[Slot2] << c[Slot3] << c[Reverb] << c[Wah];
        }
        // Table slots count from 1, hence the index t.slot - 1. Keys of both variants go into the
        // same list, and a repeated key only costs another preset.
        QList<int> keys[3];
        for (const SlotTableText &t : kSlotCodeTables)
            for (const Pair &p : pairs(t.rows))
                keys[t.slot - 1] << p.from;
        for (const SlotTableText &t : kSlotCodesHd400)
            for (const Pair &p : pairs(t.rows))
                keys[t.slot - 1] << p.from;
        QList<int> reverbKeys, wahKeys;
        for (const Pair &p : pairs(kReverbCodeRows) + pairs(kReverbCodesHd400))
            reverbKeys << p.from;
        for (const Pair &p : pairs(kWahCodeRows) + pairs(kWahCodesHd400))
            wahKeys << p.from;
        QTest::newRow("every table key") << keys[0] << keys[1] << keys[2] << reverbKeys << wahKeys;
        QList<int> misses;
        // Takes 0, 3, 6 up to 255, 86 values chosen without regard to the tables.
        for (int v = 0; v < 256; v += 3)
            misses << v;
        QTest::newRow("every third byte") << misses << misses << misses << misses << misses;
    }
    void blockTypesKnown()
    {
        QFETCH(QList<int>, slot1);
        QFETCH(QList<int>, slot2);
        QFETCH(QList<int>, slot3);
        QFETCH(QList<int>, reverb);
        QFETCH(QList<int>, wah);
        const QList<QList<int>> slots{slot1, slot2, slot3};
        // Shorter lists wrap around, so running to the longest one uses every entry. The minimum
        // of 180 also exceeds the 93 presets needed for 31 amp values with three preAmp values.
        int longest = 60 * 3; // every amp with preAmp 0, 1 and 2
        for (const QList<int> &l : slots + QList<QList<int>>{reverb, wah})
            longest = std::max<int>(longest, int(l.size()));
        // 0x02 and 0xFF also set bits that generatedPreset() never uses.
        const QList<int> switchValues{0x80, 0xC9, 0x00, 0x02, 0x41, 0xFF};
        for (int i = 0; i < longest; ++i) {
            QByteArray src = compactPreset();
            setByte(src, 57, switchValues[i % switchValues.size()]);
            setByte(src, 59, i % 31);     // 30 is a miss
            // preAmp moves on after each run of 31 amp values: preset 61 is amp 30 with preAmp 1,
            // preset 62 is amp 0 with preAmp 2.
            setByte(src, 77, (i / 31) % 3);
            setByte(src, 61, i % 20);     // 0 and 19 are misses, 18 is no cab
            for (int s = 0; s < 3; ++s)
                setByte(src, 117 + 8 * s, slots[s][i % slots[s].size()]);
            setByte(src, 108, reverb[i % reverb.size()]);
            setByte(src, 109, wah[i % wah.size()]);
            const QByteArray rec = *pm::translate::translateToRecord(src);

            // Offsets of the two amp and two cab blocks in the record, each with the model group
            // its type is looked up in. The group matters, since a type is accepted only as a
            // model of that group.
            const QList<QPair<qsizetype, const char *>> blocks{{80, "amp"}, {336, "amp"}, {592, "cab"}, {848, "cab"}};
            // QFAIL returns from the lambda alone, not from the test method, so the caller has to
            // ask afterwards whether a check failed.
            auto check = [&](qsizetype at, const char *group) {
                const std::uint32_t type = *pm::blockType(QByteArrayView(rec).sliced(at, 4));
                if (!pm::isEmptyBlockType(type) && !pm::deviceModel(type, group))
                    QFAIL(qPrintable(QStringLiteral("preset %1: block at %2 holds unknown type 0x%3")
                                         .arg(i)
                                         .arg(at)
                                         .arg(type, 8, 16, QChar('0'))));
            };
            for (const auto &[at, group] : blocks)
                check(at, group);
            for (int k = 0; k < 8; ++k)
                check(blockAt(k), "pedal");
            // Stops at the first bad preset instead of reporting the same failure for each one
            // that follows.
            if (QTest::currentTestFailed())
                return;
        }
    }
};

// Supplies a main() with a core application only, so the test runs without a display.
QTEST_GUILESS_MAIN(TestTranslateProperties)
#include "tst_translateProperties.moc"
