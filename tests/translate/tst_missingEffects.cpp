// SPDX-License-Identifier: GPL-3.0-or-later
// The effects the HD 300/400 lack and the picks of the "Modify Translation:" boxes: what each list
// entry stands for, that every box at its starting position translates as the fixed tables do,
// and what a changed pick writes, into which slot.

#include "translate_support.h"

#include "model/catalogue.h"
#include "translate/codeTables.h"
#include "translate/effectMapping.h"
#include "translate/missingEffects.h"
#include "translate/translate.h"

#include <QSet>
#include <QtTest>

using namespace tsupport;
namespace tr = pm::translate;
using tr::CompactVariant;

Q_DECLARE_METATYPE(CompactVariant)

namespace {

// The boxes as the window shows them, with their starting positions in the unit's effect list.
struct BoxText {
    const char *name;
    int start;
};
const BoxText kBoxesHd300[] = {
    {"Tube Comp", 9},      {"Blue Comp Treb", 10},   {"Vetta Juice", 11},  {"Buzz Saw", 14},
    {"Tri Chorus", 37},    {"Jet Flanger", 38},      {"AC Flanger", 38},   {"80A Flanger", 38},
    {"Rotary Drum & Horn", 27}, {"Vocoder", 46},     {"Slow Filter", 47},  {"Comet Trails", 48},
    {"Octisynth", 48},     {"Attack Synth", 30},     {"Graphic EQ", 19},   {"Studio EQ", 20},
    {"Mid Focus EQ", 20},  {"Multi-Head-Delay", 55}, {"Ducking", 77},      {"'63 Spring", 18},
    {"Particle Verb", 18}, {"Throaty", 85},          {"Chrome Custom", 83},
};
const BoxText kBoxesHd400[] = {
    {"Tube Comp", 9},    {"Tri Chorus", 49}, {"Jet Flanger", 50},  {"AC Flanger", 50},
    {"80A Flanger", 50}, {"Vocoder", 58},    {"Comet Trails", 60},
};

std::span<const BoxText> boxesText(CompactVariant v)
{
    if (v == CompactVariant::Hd400)
        return kBoxesHd400;
    return kBoxesHd300;
}

const QStringList &listOf(CompactVariant v)
{
    return v == CompactVariant::Hd400 ? pm::catalogue::effectListHd400() : pm::catalogue::effectListHd300();
}

int boxIndex(CompactVariant v, const char *name)
{
    const auto boxes = tr::missingEffects(v);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (QLatin1String(boxes[i].name) == QLatin1String(name))
            return int(i);
    return -1;
}

tr::EffectReplacement pick(CompactVariant v, const char *box, const char *entry)
{
    const int position = int(listOf(v).indexOf(QString::fromUtf8(entry)));
    const auto r = tr::replacementFor(v, boxIndex(v, box), position);
    if (!r)
        qFatal("no replacement %s=%s", box, entry);
    return *r;
}

const tr::CompactOutput *find(const std::vector<tr::CompactOutput> &outs, const QString &suffix)
{
    for (const tr::CompactOutput &o : outs)
        if (o.suffix == suffix)
            return &o;
    return nullptr;
}

QStringList suffixes(const std::vector<tr::CompactOutput> &outs)
{
    QStringList s;
    for (const tr::CompactOutput &o : outs)
        s << o.suffix;
    return s;
}

// A record with an effect of each kind besides the one under test, so that moving an effect
// changes the combinations around it.
QByteArray recordWith(int category, int model, int block = 3)
{
    QByteArray rec = familyRecord();
    setEffect(rec, 0, 5, 14);  // Screamer, slot 1
    setEffect(rec, 1, 2, 44);  // Tape Echo, slot 3
    setEffect(rec, 6, 4, 30);  // Plate, reverb
    setEffect(rec, block, category, model, 1, 4);
    for (int n = 1; n <= 5; ++n)
        setFloat(rec, blockAt(block) + 20 * n, 0.1f * float(n));
    return rec;
}

} // namespace

class TestMissingEffects : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void variants_data()
    {
        QTest::addColumn<CompactVariant>("variant");
        QTest::newRow("HD 300") << CompactVariant::Hd300;
        QTest::newRow("HD 400") << CompactVariant::Hd400;
    }

    // The boxes are the window's, in its order, and each names an effect the fixed tables map.
    void boxes_data() { variants_data(); }
    void boxes()
    {
        QFETCH(CompactVariant, variant);
        const auto boxes = tr::missingEffects(variant);
        const auto text = boxesText(variant);
        QCOMPARE(boxes.size(), text.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            QCOMPARE(QLatin1String(boxes[i].name), QLatin1String(text[i].name));
            // The unit's own list does not offer the effect the box stands for.
            QVERIFY2(!listOf(variant).contains(QString::fromUtf8(boxes[i].name)), boxes[i].name);
            Expected e{};
            QVERIFY2(expectedEffect(boxes[i].effect.category, boxes[i].effect.model, variant == CompactVariant::Hd400, e),
                     boxes[i].name);
        }
    }

    // Every entry of the unit's list is a code of its own within its kind, and the translation back
    // into the family reads it in the destination a pick puts it in.
    void listEntries_data() { variants_data(); }
    void listEntries()
    {
        QFETCH(CompactVariant, variant);
        const QStringList &list = listOf(variant);
        QCOMPARE(tr::listedEffectCount(variant), int(list.size()));
        QVERIFY(!tr::listedEffect(variant, -1));
        QVERIFY(!tr::listedEffect(variant, int(list.size())));
        QSet<int> codes; // kind * 256 + code
        for (int p = 0; p < list.size(); ++p) {
            const auto e = tr::listedEffect(variant, p);
            QVERIFY(e);
            QVERIFY2(!codes.contains(int(e->kind) * 256 + e->code), qPrintable(list[p]));
            codes.insert(int(e->kind) * 256 + e->code);
            bool readBack = false;
            switch (e->kind) {
            case tr::EffectKind::Slot1: readBack = bool(tr::recordSlotEffect(1, e->code)); break;
            case tr::EffectKind::Slot2: readBack = bool(tr::recordSlotEffect(2, e->code)); break;
            case tr::EffectKind::Slot3: readBack = bool(tr::recordSlotEffect(3, e->code)); break;
            case tr::EffectKind::Reverb: readBack = bool(tr::recordReverbModel(e->code)); break;
            case tr::EffectKind::Wah: readBack = bool(tr::recordWahModel(e->code)); break;
            }
            QVERIFY2(readBack, qPrintable(list[p]));
        }
        // Every code the fixed tables write for this unit is an entry of its list, of the same kind.
        for (const EffectTableText &t : kEffectTables) {
            for (const Pair &row : pairs(t.hd300)) {
                Expected e{};
                QVERIFY(expectedEffect(t.category, row.from, variant == CompactVariant::Hd400, e));
                bool found = false;
                for (int p = 0; p < list.size() && !found; ++p)
                    found = *tr::listedEffect(variant, p) == tr::CompactEffect{tr::EffectKind(e.kind), std::uint8_t(e.code)};
                QVERIFY2(found, qPrintable(QStringLiteral("category %1 model %2").arg(t.category).arg(row.from)));
            }
        }
    }

    void namedEntries_data()
    {
        QTest::addColumn<CompactVariant>("variant");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("300 Screamer") << CompactVariant::Hd300 << "Screamer" << int(Slot1) << 1;
        QTest::newRow("300 Red Comp") << CompactVariant::Hd300 << "Red Comp" << int(Slot1) << 19;
        QTest::newRow("300 Spring") << CompactVariant::Hd300 << "Spring" << int(Slot1) << 2;
        QTest::newRow("300 Hard Gate") << CompactVariant::Hd300 << "Hard Gate" << int(Slot1) << 95;
        QTest::newRow("300 Throbber") << CompactVariant::Hd300 << "Throbber" << int(Slot2) << 62;
        QTest::newRow("300 Opto Remolo") << CompactVariant::Hd300 << "Opto Remolo" << int(Slot2) << 6;
        QTest::newRow("300 Lo Red Delay") << CompactVariant::Hd300 << "Lo Red Delay" << int(Slot3) << 74;
        QTest::newRow("300 Reverse Delay") << CompactVariant::Hd300 << "Reverse Delay" << int(Slot3) << 84;
        QTest::newRow("300 Cave") << CompactVariant::Hd300 << "Cave" << int(Reverb) << 88;
        QTest::newRow("300 Wheeper") << CompactVariant::Hd300 << "Wheeper" << int(Wah) << 3;
        QTest::newRow("400 Vetta Juice") << CompactVariant::Hd400 << "Vetta Juice" << int(Slot1) << 23;
        QTest::newRow("400 Rotary Drum & Horn") << CompactVariant::Hd400 << "Rotary Drum & Horn" << int(Slot1) << 46;
        QTest::newRow("400 Multi-Head-Delay") << CompactVariant::Hd400 << "Multi-Head-Delay" << int(Slot3) << 81;
        QTest::newRow("400 Ducking") << CompactVariant::Hd400 << "Ducking" << int(Reverb) << 89;
        QTest::newRow("400 Chrome Custom") << CompactVariant::Hd400 << "Chrome Custom" << int(Wah) << 7;
        // Listed among the stomp effects, but the tables and the translation back hold them in slot 2.
        QTest::newRow("400 Slow Filter") << CompactVariant::Hd400 << "Slow Filter" << int(Slot2) << 38;
        QTest::newRow("400 Octisynth") << CompactVariant::Hd400 << "Octisynth" << int(Slot2) << 93;
    }
    void namedEntries()
    {
        QFETCH(CompactVariant, variant);
        QFETCH(QString, entry);
        QFETCH(int, kind);
        QFETCH(int, code);
        const qsizetype position = listOf(variant).indexOf(entry);
        QVERIFY(position >= 0);
        const auto e = tr::listedEffect(variant, int(position));
        QVERIFY(e);
        QCOMPARE(int(e->kind), kind);
        QCOMPARE(int(e->code), code);
    }

    // Each box's starting position is the pick that gives what the fixed table gives; with every
    // box at its start the presets are those of the tables alone.
    void startingPositions_data()
    {
        QTest::addColumn<CompactVariant>("variant");
        QTest::addColumn<int>("box");
        for (CompactVariant v : {CompactVariant::Hd300, CompactVariant::Hd400}) {
            const auto text = boxesText(v);
            for (std::size_t i = 0; i < text.size(); ++i)
                QTest::addRow("%s %s", v == CompactVariant::Hd400 ? "400" : "300", text[i].name) << v << int(i);
        }
    }
    void startingPositions()
    {
        QFETCH(CompactVariant, variant);
        QFETCH(int, box);
        const auto boxes = tr::missingEffects(variant);
        const auto text = boxesText(variant);
        QCOMPARE(tr::tablePosition(variant, boxes[std::size_t(box)].effect), text[std::size_t(box)].start);

        std::vector<tr::EffectReplacement> atStart;
        for (std::size_t i = 0; i < text.size(); ++i)
            atStart.push_back(*tr::replacementFor(variant, int(i), text[i].start));
        const tr::EffectType effect = boxes[std::size_t(box)].effect;
        const QByteArray rec = recordWith(effect.category, effect.model);
        const auto today = tr::translateToCompact(rec, variant);
        const auto picked = tr::translateToCompact(rec, variant, atStart);
        QCOMPARE(suffixes(picked), suffixes(today));
        for (std::size_t i = 0; i < today.size(); ++i)
            QCOMPARE(picked[i].bytes, today[i].bytes);
    }

    // A pick of the same kind writes its code where the table's code went; the rest stays.
    void changedPick_data()
    {
        QTest::addColumn<CompactVariant>("variant");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("code");
        // The tested effect sits in block 3; slot 1 and slot 3 hold one other effect each.
        QTest::newRow("300 Tube Comp") << CompactVariant::Hd300 << "Tube Comp" << "Boost Comp" << "20110" << 117 << 18;
        QTest::newRow("300 Buzz Saw") << CompactVariant::Hd300 << "Buzz Saw" << "Fuzz Pi" << "20110" << 117 << 24;
        QTest::newRow("300 Vocoder") << CompactVariant::Hd300 << "Vocoder" << "Voice Box" << "11110" << 125 << 65;
        QTest::newRow("300 Multi-Head") << CompactVariant::Hd300 << "Multi-Head-Delay" << "Tube Echo" << "10210" << 133 << 79;
        QTest::newRow("300 Ducking") << CompactVariant::Hd300 << "Ducking" << "Hall" << "10110" << 108 << 87;
        QTest::newRow("300 Throaty") << CompactVariant::Hd300 << "Throaty" << "Vetta Wah" << "10111" << 109 << 0;
        QTest::newRow("400 Tube Comp") << CompactVariant::Hd400 << "Tube Comp" << "Vetta Juice" << "20110" << 117 << 23;
        QTest::newRow("400 Comet Trails") << CompactVariant::Hd400 << "Comet Trails" << "Obi Wah" << "11110" << 125 << 64;
    }
    void changedPick()
    {
        QFETCH(CompactVariant, variant);
        QFETCH(QString, box);
        QFETCH(QString, entry);
        QFETCH(QString, suffix);
        QFETCH(int, offset);
        QFETCH(int, code);
        const tr::EffectReplacement r = pick(variant, qPrintable(box), qPrintable(entry));
        const QByteArray rec = recordWith(r.effect.category, r.effect.model);
        const auto today = tr::translateToCompact(rec, variant);
        const auto picked = tr::translateToCompact(rec, variant, std::vector{r});
        QCOMPARE(suffixes(picked), suffixes(today));
        const tr::CompactOutput *was = find(today, suffix);
        const tr::CompactOutput *now = find(picked, suffix);
        QVERIFY(was && now);
        QCOMPARE(int(byteAt(now->bytes, offset)), code);
        QVERIFY(byteAt(was->bytes, offset) != code);
        if (offset >= 117) // the slot's model copy follows its model
            QCOMPARE(int(byteAt(now->bytes, 110 + (offset - 117) / 8)), code);
        for (qsizetype i = 0; i < now->bytes.size(); ++i)
            if (i != offset && !(offset >= 117 && i == 110 + (offset - 117) / 8))
                QVERIFY2(now->bytes[i] == was->bytes[i], qPrintable(QStringLiteral("offset %1").arg(i)));
    }

    // A pick of another kind takes the effect, its words and its on-state, into that kind's
    // destination, where it counts among that kind's effects.
    void pickOfAnotherKind()
    {
        const CompactVariant v = CompactVariant::Hd300;
        // Vocoder (slot 2) as a Digital Delay: a second slot-3 effect beside the Tape Echo.
        const tr::EffectReplacement delay = pick(v, "Vocoder", "Digital Delay");
        QCOMPARE(delay.replacement, (tr::CompactEffect{tr::EffectKind::Slot3, 7}));
        const QByteArray rec = recordWith(10, 38);
        const auto today = tr::translateToCompact(rec, v);
        const auto outs = tr::translateToCompact(rec, v, std::vector{delay});
        QCOMPARE(suffixes(today), (QStringList{"11110"}));
        QCOMPARE(suffixes(outs), (QStringList{"10110", "10210"}));
        const QByteArray &tape = find(outs, "10110")->bytes;
        const QByteArray &vocoder = find(outs, "10210")->bytes;
        const QByteArray &asModulation = find(today, "11110")->bytes;
        QCOMPARE(int(byteAt(tape, 133)), 8);
        QCOMPARE(int(byteAt(vocoder, 133)), 7);
        QCOMPARE(int(byteAt(vocoder, 112)), 7);
        QCOMPARE(byteAt(vocoder, 130), byteAt(asModulation, 122)); // on, post
        const int slot2Words[] = {150, 152, 154, 156, 160};
        for (int n = 0; n < 5; ++n)
            QCOMPARE(wordAt(vocoder, 162 + 2 * n), wordAt(asModulation, slot2Words[n]));
        // Slot 2 keeps the new preset's contents.
        for (int off : {122, 125, 111, 150, 152, 154, 156, 160})
            QCOMPARE(byteAt(vocoder, off), byteAt(compactPreset(), off));

        // '63 Spring (a slot-1 spring) as the Hall: a reverb, ahead of the Plate of block 6.
        const QByteArray springRec = recordWith(4, 28);
        const auto springToday = tr::translateToCompact(springRec, v);
        const QByteArray &asStomp = find(springToday, "20110")->bytes;
        const auto reverbs = tr::translateToCompact(springRec, v, std::vector{pick(v, "'63 Spring", "Hall")});
        QCOMPARE(suffixes(reverbs), (QStringList{"10110", "10120"}));
        const QByteArray &spring = find(reverbs, "10110")->bytes;
        const QByteArray &plate = find(reverbs, "10120")->bytes;
        QCOMPARE(int(byteAt(spring, 108)), 87);
        QCOMPARE(int(byteAt(plate, 108)), 10);
        QCOMPARE(int(byteAt(spring, 57)) & 0x08, 0x08); // placement 4: post
        QCOMPARE(int(byteAt(plate, 57)) & 0x08, 0);
        QCOMPARE(int(byteAt(spring, 117)), 1); // slot 1 holds the Screamer alone
        QCOMPARE(wordAt(spring, 176), wordAt(asStomp, 140));
        QCOMPARE(wordAt(spring, 178), wordAt(asStomp, 142));
        QCOMPARE(wordAt(spring, 180), wordAt(asStomp, 144));
        QCOMPARE(wordAt(spring, 184), wordAt(asStomp, 146));

        // Throaty (a wah) as the Red Comp: a slot-1 effect, and no wah is switched on.
        const auto comps = tr::translateToCompact(recordWith(6, 16, 4), v, std::vector{pick(v, "Throaty", "Red Comp")});
        QCOMPARE(suffixes(comps), (QStringList{"10110", "20110"}));
        const QByteArray &throaty = find(comps, "20110")->bytes;
        QCOMPARE(int(byteAt(throaty, 117)), 19);
        QCOMPARE(int(byteAt(throaty, 57)) & 0x40, 0);
        QCOMPARE(int(byteAt(throaty, 109)), int(byteAt(compactPreset(), 109)));
    }

    // A replacement decides for its effect only: the threshold effect and other effects stay.
    void onlyTheNamedEffect()
    {
        const CompactVariant v = CompactVariant::Hd300;
        const tr::EffectReplacement r{{0, 17}, {tr::EffectKind::Slot1, 18}};
        QVERIFY(!tr::classifyEffect(0, 17, v, std::vector{r}));
        const tr::EffectReplacement flanger = pick(v, "Jet Flanger", "Phaser");
        QCOMPARE(tr::classifyEffect(3, 41, v, std::vector{flanger}), (tr::CompactEffect{tr::EffectKind::Slot2, 56}));
        // The AC Flanger, which the table maps to the same code, is not touched.
        QCOMPARE(tr::classifyEffect(3, 71, v, std::vector{flanger}), (tr::CompactEffect{tr::EffectKind::Slot2, 54}));
        // A box of the HD 300 page names a block; the same block on the HD 400 follows its own table.
        QCOMPARE(tr::classifyEffect(3, 41, CompactVariant::Hd400), (tr::CompactEffect{tr::EffectKind::Slot2, 54}));
    }

    void outOfRange()
    {
        QVERIFY(!tr::replacementFor(CompactVariant::Hd300, -1, 0));
        QVERIFY(!tr::replacementFor(CompactVariant::Hd300, 23, 0));
        QVERIFY(!tr::replacementFor(CompactVariant::Hd400, 7, 0));
        QVERIFY(!tr::replacementFor(CompactVariant::Hd300, 0, 87));
        QVERIFY(tr::replacementFor(CompactVariant::Hd400, 0, 102));
        QVERIFY(!tr::replacementFor(CompactVariant::Hd400, 0, 103));
    }
};

QTEST_APPLESS_MAIN(TestMissingEffects)
#include "tst_missingEffects.moc"
