// SPDX-License-Identifier: GPL-3.0-or-later
// The account of a translation: what it keeps, substitutes (and by what) and drops, and which of
// the source's effects each HD 300/400 output holds, checked against the bytes the translation
// writes.

#include "translate_support.h"

#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "model/deviceModels.h"
#include "translate/effectMapping.h"
#include "translate/missingEffects.h"
#include "translate/translationAccount.h"

#include <QtTest>

using namespace tsupport;
namespace tr = pm::translate;
namespace rec = pm::layout::rec;
using tr::CompactVariant;
using tr::Fate;

namespace {

// An effect of the device that no table of the unit holds.
std::optional<std::pair<int, int>> lackedEffect(CompactVariant variant)
{
    // The first pedal that classifyEffect() refuses for this unit is returned, so the pair follows
    // the tables: an effect added to them later is passed over and the next lacked one is used.
    for (const pm::DeviceModel &m : pm::deviceModels()) {
        if (std::string_view(m.group) != "pedal" || pm::isEmptyBlockType(m.type))
            continue;
        // The type packs the category in bits 16 to 23 and the model in bits 0 to 7. Both are read
        // as signed bytes, as classifyEffect() is given them elsewhere here, so a byte of 0xFF
        // becomes -1 and not 255.
        const int category = std::int8_t(std::uint8_t(m.type >> 16));
        const int model = std::int8_t(std::uint8_t(m.type));
        // The threshold pair has to be ruled out by hand. The account gives a noise gate the
        // result "the threshold", so it can't stand for an effect that is dropped, whatever
        // classifyEffect() says of it.
        const bool threshold = category == tr::kThresholdCategory && model == tr::kThresholdModel;
        // The pair goes back as unsigned bytes, 0 to 255, undoing the sign extension above.
        if (!threshold && !tr::classifyEffect(category, model, variant))
            return std::pair{int(std::uint8_t(category)), int(std::uint8_t(model))};
    }
    return std::nullopt;
}
// Tube Comp (category 0 model 14): a "Modify Translation:" box of both units.
constexpr int kTubeCompCategory = 0;
constexpr int kTubeCompModel = 14;

// Returns the first line with that part name, or null when the account has none. The pointer leads
// into a.lines, so the account must outlive it and its lines must not change meanwhile; a test
// therefore keeps the account in a named variable.
const tr::AccountLine *lineFor(const tr::TranslationAccount &a, const QString &part)
{
    for (const tr::AccountLine &l : a.lines) {
        if (l.part == part)
            return &l;
    }
    return nullptr;
}

// A record with Treadplate on amp 1 and the effects given, block by block (category, model).
QByteArray recordWith(const QList<std::pair<int, int>> &effects, bool dualAmp = false)
{
    QByteArray r = familyRecord();
    setByte(r, rec::amp1Model, 11);
    setByte(r, rec::dualAmp, dualAmp ? 1 : 0);
    // The second amp's model is written even when dualAmp is false. A single-amp record so differs
    // from a dual one in the flag alone, and the flag must decide whether the account has an "amp
    // 2" line.
    setByte(r, rec::amp2Model, 92);
    // Blocks count from 0 here but from 1 in the account: effects.at(0) is reported as "effect 1".
    // Blocks past the end of the list keep what familyRecord() gave them.
    for (qsizetype k = 0; k < effects.size(); ++k)
        setEffect(r, int(k), effects.at(k).first, effects.at(k).second);
    return r;
}

} // namespace

// Each test builds its own bytes and the class has no fields, so the tests can run alone or in any
// order. A slot ending in _data fills the rows for the test of the same name, which then runs once
// per row.
class TstTranslationAccount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void effectWithoutCounterpartIsDropped_data();
    void effectWithoutCounterpartIsDropped();
    void boxPickIsSubstitutedAndNamed();
    void tableRowIsNamed();
    void secondAmpOutputs();
    void outputsHoldTheirEffects_data();
    void outputsHoldTheirEffects();
    void intoTheFamily();
    void shortSources();
};

void TstTranslationAccount::effectWithoutCounterpartIsDropped_data()
{
    QTest::addColumn<CompactVariant>("variant");
    QTest::newRow("HD 300") << CompactVariant::Hd300;
    QTest::newRow("HD 400") << CompactVariant::Hd400;
}

void TstTranslationAccount::effectWithoutCounterpartIsDropped()
{
    QFETCH(CompactVariant, variant);
    const std::optional<std::pair<int, int>> lacked = lackedEffect(variant);
    // A failed QVERIFY returns from the test, so the dereference of lacked below is reached only
    // with a value.
    QVERIFY(lacked);
    // A delay the unit has, then one it lacks.
    const QByteArray r = recordWith({{2, 17}, *lacked});
    const tr::TranslationAccount a = tr::accountToCompact(r, variant);
    const tr::AccountLine *delay = lineFor(a, QStringLiteral("effect 1"));
    const tr::AccountLine *lacking = lineFor(a, QStringLiteral("effect 2"));
    QVERIFY(delay && lacking);
    // Kept and substituted both pass: which of them a delay gets depends on the unit's table, and
    // this test only needs it to survive.
    QVERIFY(delay->fate != Fate::Dropped);
    QCOMPARE(delay->place, QStringLiteral("slot 3"));
    QCOMPARE(lacking->fate, Fate::Dropped);
    QVERIFY(lacking->result.isEmpty());
    QVERIFY2(lacking->by.contains(variant == CompactVariant::Hd300 ? QLatin1String("HD 300") : QLatin1String("HD 400")),
             qPrintable(lacking->by));
    QVERIFY(tr::lineText(*lacking).contains(QLatin1String(" dropped (")));
    // No output holds it.
    for (const tr::OutputAccount &o : a.outputs)
        QVERIFY(!o.effects.contains(2));
    // One delay gives one combination, and the dropped effect adds none. The list holds block
    // numbers counted from 1, hence {1}.
    QCOMPARE(a.outputs.size(), std::size_t(1));
    QCOMPARE(a.outputs.front().effects, QList<int>{1});
}

void TstTranslationAccount::boxPickIsSubstitutedAndNamed()
{
    const QStringList &list = pm::catalogue::effectListHd300();
    const int redComp = int(list.indexOf(QStringLiteral("Red Comp")));
    QVERIFY(redComp >= 0);
    const std::span<const tr::MissingEffect> boxes = tr::missingEffects(CompactVariant::Hd300);
    // The box is known by its index in this unit's own span. replacementFor() takes that index
    // together with the variant, so the two must come from the same unit.
    int box = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].effect == tr::EffectType{kTubeCompCategory, kTubeCompModel})
            box = int(i);
    }
    QVERIFY(box >= 0);
    const std::optional<tr::EffectReplacement> pick = tr::replacementFor(CompactVariant::Hd300, box, redComp);
    QVERIFY(pick);
    // The same picks go to the account and to the translation further down; with different picks
    // the two would describe different outputs and the byte check would mean nothing.
    const std::vector<tr::EffectReplacement> picks{*pick};

    const QByteArray r = recordWith({{kTubeCompCategory, kTubeCompModel}});
    const tr::TranslationAccount a = tr::accountToCompact(r, CompactVariant::Hd300, picks);
    const tr::AccountLine *comp = lineFor(a, QStringLiteral("effect 1"));
    QVERIFY(comp);
    QCOMPARE(comp->fate, Fate::Substituted);
    QCOMPARE(comp->result, QStringLiteral("Red Comp"));
    QCOMPARE(comp->by, QStringLiteral("Modify Translation: ") + QString::fromUtf8(boxes[std::size_t(box)].name));
    QVERIFY2(tr::lineText(*comp).contains(QStringLiteral("\u2192 Red Comp in slot 1 (Modify Translation: Tube Comp)")),
             qPrintable(tr::lineText(*comp)));
    // What the account names is what the output holds.
    const std::vector<tr::CompactOutput> out = tr::translateToCompact(r, CompactVariant::Hd300, picks);
    QCOMPARE(out.size(), std::size_t(1));
    // Slots count from 1. The cast to unsigned matters for codes above 127, which a signed char
    // would turn negative and so never equal to the code.
    QCOMPARE(std::uint8_t(out.front().bytes[pm::compact::slotOffset(1) + pm::compact::slotModel]),
             pick->replacement.code);
}

void TstTranslationAccount::tableRowIsNamed()
{
    // Without a pick, the box's effect goes where the table's row puts it, named as the list does.
    const QByteArray r = recordWith({{kTubeCompCategory, kTubeCompModel}});
    const tr::TranslationAccount a = tr::accountToCompact(r, CompactVariant::Hd300);
    const tr::AccountLine *comp = lineFor(a, QStringLiteral("effect 1"));
    QVERIFY(comp);
    const std::optional<int> position =
        tr::tablePosition(CompactVariant::Hd300, tr::EffectType{kTubeCompCategory, kTubeCompModel});
    QVERIFY(position);
    QCOMPARE(comp->result, pm::catalogue::effectListHd300().at(*position));
    // The expected fate is worked out from the names, so the test holds whichever row the table
    // has: the same name on both sides is Kept, another name is Substituted, and only then is the
    // table named as the cause.
    QCOMPARE(comp->fate, comp->result == comp->source ? Fate::Kept : Fate::Substituted);
    if (comp->fate == Fate::Substituted)
        QCOMPARE(comp->by, QStringLiteral("the mapping table"));
}

void TstTranslationAccount::secondAmpOutputs()
{
    const QByteArray r = recordWith({{2, 17}, {2, 18}}, true);
    const tr::TranslationAccount a = tr::accountToCompact(r, CompactVariant::Hd300);
    QVERIFY(lineFor(a, QStringLiteral("amp 2")));
    QCOMPARE(lineFor(a, QStringLiteral("amp 2"))->source, pm::catalogue::ampList().at(*pm::catalogue::ampPosition(92)));
    QVERIFY(lineFor(a, QStringLiteral("cab 2")));
    QVERIFY(lineFor(a, QStringLiteral("mic 2")));
    // Two delays: two combinations, each with its second-amp companion.
    QCOMPARE(a.outputs.size(), std::size_t(4));
    // The order is combination first, then its companion: 0 and 1 hold effect 1 with the first and
    // second amp, 2 and 3 hold effect 2 likewise.
    QCOMPARE(a.outputs[0].effects, QList<int>{1});
    QVERIFY(!a.outputs[0].secondAmp);
    QCOMPARE(a.outputs[1].effects, QList<int>{1});
    QVERIFY(a.outputs[1].secondAmp);
    QVERIFY(a.outputs[1].suffix.endsWith(QLatin1String("2ndAmp")));
    QCOMPARE(a.outputs[2].effects, QList<int>{2});
    QCOMPARE(tr::outputText(a.outputs[3]), QStringLiteral("effect 2, amp 2"));

    const tr::TranslationAccount single = tr::accountToCompact(recordWith({{2, 17}}, false), CompactVariant::Hd300);
    QVERIFY(!lineFor(single, QStringLiteral("amp 2")));
}

void TstTranslationAccount::outputsHoldTheirEffects_data()
{
    QTest::addColumn<CompactVariant>("variant");
    QTest::newRow("HD 300") << CompactVariant::Hd300;
    QTest::newRow("HD 400") << CompactVariant::Hd400;
}

void TstTranslationAccount::outputsHoldTheirEffects()
{
    QFETCH(CompactVariant, variant);
    // Two delays, two reverbs, a noise gate and a stomp: 2 x 2 combinations.
    const QByteArray r = recordWith({{2, 17}, {4, 30}, {0, 17}, {2, 20}, {4, 31}, {0, 11}});
    const tr::TranslationAccount a = tr::accountToCompact(r, variant);
    const std::vector<tr::CompactOutput> written = tr::translateToCompact(r, variant);
    QCOMPARE(a.outputs.size(), written.size());
    QCOMPARE(a.outputs.size(), std::size_t(4));
    for (std::size_t i = 0; i < written.size(); ++i) {
        QCOMPARE(a.outputs[i].suffix, written[i].suffix);
        // Each effect an output holds is the one its bytes carry at its destination.
        for (int block : a.outputs[i].effects) {
            // The account's block numbers start at 1 and blockAt() starts at 0, hence the
            // subtraction.
            const qsizetype at = blockAt(block - 1);
            const std::optional<tr::CompactEffect> e = tr::classifyEffect(
                std::int8_t(byteAt(r, at + rec::fxCategory)), std::int8_t(byteAt(r, at + rec::fxModel)), variant);
            QVERIFY(e);
            // A reverb has a field of its own; the other kinds go to the slot numbered one above
            // their enum value, so a kind of value 2 is looked up in slot 3. Reordering EffectKind
            // would send this check to the wrong bytes.
            const qsizetype pos = e->kind == tr::EffectKind::Reverb
                                      ? pm::compact::off::reverbModel
                                      : pm::compact::slotOffset(int(e->kind) + 1) + pm::compact::slotModel;
            QCOMPARE(byteAt(written[i].bytes, pos), e->code);
        }
        QCOMPARE(a.outputs[i].effects.size(), 3); // a stomp, a delay and a reverb; the gate is fixed
    }
    const tr::AccountLine *gate = lineFor(a, QStringLiteral("effect 3"));
    QVERIFY(gate);
    QCOMPARE(gate->result, QStringLiteral("the threshold"));
}

void TstTranslationAccount::intoTheFamily()
{
    QByteArray p = compactPreset();
    setByte(p, pm::compact::off::cabModel, pm::compact::kNoCabCode);
    // A code no slot-3 table holds.
    setByte(p, pm::compact::slotOffset(3) + pm::compact::slotModel, 250);
    // Checked first so that, if the tables ever gain this code, the test stops here and not at the
    // Dropped comparison below.
    QVERIFY(!tr::recordSlotEffect(3, 250));
    // And codes the tables do hold.
    setByte(p, pm::compact::slotOffset(1) + pm::compact::slotModel, 19);
    QVERIFY(tr::recordSlotEffect(1, 19));
    setByte(p, pm::compact::off::reverbModel, 10);
    QVERIFY(tr::recordReverbModel(10));
    const tr::TranslationAccount a = tr::accountToRecord(p, CompactVariant::Hd300);
    // Outputs are listed only on the way to the HD 300/400; this direction leaves the list empty.
    QVERIFY(a.outputs.empty());
    QCOMPARE(lineFor(a, QStringLiteral("cab 1"))->fate, Fate::Kept);
    QCOMPARE(lineFor(a, QStringLiteral("cab 1"))->source, QStringLiteral("No Cab"));
    QCOMPARE(lineFor(a, QStringLiteral("slot 3"))->fate, Fate::Dropped);
    QCOMPARE(lineFor(a, QStringLiteral("slot 3"))->source, QStringLiteral("code 250"));
    QVERIFY(lineFor(a, QStringLiteral("slot 1"))->fate != Fate::Dropped);
    QVERIFY(lineFor(a, QStringLiteral("reverb"))->fate != Fate::Dropped);

    const QJsonObject json = tr::accountJson(a);
    // QJsonObject returns its keys sorted, so the expected list must be in alphabetical order.
    QCOMPARE(json.keys(), (QStringList{"lines", "outputs"}));
    // The JSON array keeps the order of a.lines, so a line's index in one finds it in the other.
    const QJsonObject slot3 = json.value("lines").toArray().at(a.lines.indexOf(*lineFor(a, "slot 3"))).toObject();
    QCOMPARE(slot3.value("fate").toString(), QStringLiteral("dropped"));
    // A dropped line has no "result" key at all, so a reader must test for the key and not for an
    // empty string.
    QVERIFY(!slot3.contains("result"));
}

void TstTranslationAccount::shortSources()
{
    // A source cut too short gives an account with no lines, not a partial one, in both
    // directions.
    QVERIFY(tr::accountToCompact(familyRecord().left(4135), CompactVariant::Hd300).lines.isEmpty());
    QVERIFY(tr::accountToRecord(compactPreset().left(199), CompactVariant::Hd400).lines.isEmpty());
}

// No application object is created, so nothing tested here may depend on one or on an event loop.
QTEST_APPLESS_MAIN(TstTranslationAccount)
#include "tst_translationAccount.moc"
