// SPDX-License-Identifier: GPL-3.0-or-later
// A plan in words: the names the edit values and steps are shown by in the history and preview.

#include "plan/planText.h"

#include <QJsonObject>
#include <QtTest>

using namespace pm;

// A slot with a `_data` partner runs once per row of it, and QFETCH finds the columns by name, so
// a column renamed on one side must be renamed on the other.
class TestPlanText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void edit_data();
    void edit();
    void summary_data();
    void summary();
    void replacementsInJson();
    void outcome_data();
    void outcome();
};

void TestPlanText::edit_data()
{
    QTest::addColumn<EditValues>("values");
    // The enums travel as int and are cast back in edit(), so these columns hold plain numbers.
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << EditValues{} << int(AmpDirection::None) << int(DeviceVariant::Hd500) << QString();
    // Treadplate is amp byte 11; "No Cab" keeps the model byte and names no cab.
    QTest::newRow("amp and no cab") << EditValues{.amp1 = 11, .cab2 = CabChoice::none()} << int(AmpDirection::None)
                                    << int(DeviceVariant::Hd500) << "amp 1 Treadplate, cab 2 No Cab";
    // Byte 200 has no microphone name, so the text falls back to the number. The direction follows
    // the values after a comma.
    QTest::newRow("byte without a name") << EditValues{.mic1 = 200} << int(AmpDirection::AmpToPreAmp)
                                         << int(DeviceVariant::Pro) << "mic 1 byte 200, amps to pre-amps";
    // Zero counts as a value that was set: `source2 = 0` gives "input 2 Same", not the empty text
    // of the first row.
    QTest::newRow("inputs by the target's names")
        << EditValues{.source2 = 0} << int(AmpDirection::None) << int(DeviceVariant::Hd500) << "input 2 Same";
}

void TestPlanText::edit()
{
    QFETCH(EditValues, values);
    QFETCH(int, direction);
    QFETCH(int, target);
    QFETCH(QString, text);
    QCOMPARE(editDescription(values, AmpDirection(direction), DeviceVariant(target)), text);
}

void TestPlanText::summary_data()
{
    QTest::addColumn<RunPlan>("plan");
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("text");
    RunPlan convert;
    convert.target = DeviceVariant::Hd500;
    // Only the 500X has a kind ticked. Desktop is listed with none, and the expected text leaves
    // it out.
    convert.conversions = {Conversion{DeviceVariant::Hd500X, {true, false, false}},
                           Conversion{DeviceVariant::Desktop, {}}};
    QTest::newRow("convert") << convert << 12 << "convert to 500 from 500X: 12 files";
    RunPlan edit;
    edit.target = DeviceVariant::ProX;
    edit.editKinds = {true, true, true};
    edit.translateFromCompact = true;
    // The translation comes before the edit whatever order the fields were set in, and a count of
    // 1 takes the singular "file".
    QTest::newRow("translate and edit") << edit << 1 << "translate 300/400 to ProX, edit ProX: 1 file";
    RunPlan to;
    // Both targets share one phrase, "300 and 400", and a count of 0 takes the plural.
    to.translateToHd300 = to.translateToHd400 = true;
    QTest::newRow("into the HD 300 and 400") << to << 0 << "translate to 300 and 400: 0 files";
}

void TestPlanText::summary()
{
    QFETCH(RunPlan, plan);
    QFETCH(int, files);
    QFETCH(QString, text);
    QCOMPARE(planSummary(plan, files), text);
}

// The journal names the boxes a Run changed and their picks as the window shows them.
void TestPlanText::replacementsInJson()
{
    using translate::EffectKind;
    RunPlan plan;
    plan.translateToHd300 = true;
    // With no picks the key is absent, not an empty object, even though the translation itself is
    // on.
    QVERIFY(!planToJson(plan).contains(QStringLiteral("replace300")));
    plan.hd300Replacements = {{{0, 14}, {EffectKind::Slot1, 18}}, {{10, 38}, {EffectKind::Slot3, 7}}};
    // The first pair is the box and the second its pick: {3, 44} comes out as the key "Tri Chorus"
    // and Slot2 with 54 as its value "Analog Flanger".
    plan.hd400Replacements = {{{3, 44}, {EffectKind::Slot2, 54}}};
    const QJsonObject o = planToJson(plan);
    QCOMPARE(o.value(QStringLiteral("replace300")).toObject(),
             (QJsonObject{{"Tube Comp", "Boost Comp"}, {"Vocoder", "Digital Delay"}}));
    // The plan never turns on translateToHd400, so `replace400` depends on the picks alone and not
    // on the step.
    QCOMPARE(o.value(QStringLiteral("replace400")).toObject(), (QJsonObject{{"Tri Chorus", "Analog Flanger"}}));
}

// Each thing a row says, it says once, whether the steps repeat it or a reason already ends in it.
void TestPlanText::outcome_data()
{
    QTest::addColumn<QStringList>("done");
    QTest::addColumn<QStringList>("failures");
    QTest::addColumn<QString>("text");
    // Equal steps collapse into one, and the remaining ones are joined by "; ".
    QTest::newRow("a source and the output it replaces, both backed up")
        << QStringList{"backed up", "backed up", "translated to A00000.h3e, A000002ndAmp.h3e"} << QStringList{}
        << "backed up; translated to A00000.h3e, A000002ndAmp.h3e";
    // The trailing ", left unchanged" is taken off the reason and put in front of it, so the row
    // starts with what happened.
    QTest::newRow("a reason that ends in what happened")
        << QStringList{} << QStringList{"name taken: /d/B.h5e, left unchanged"}
        << "left unchanged: name taken: /d/B.h5e";
    // "not written" is not the ending that gets moved, so the reason stays whole behind the
    // prefix. Steps done come before failures.
    QTest::newRow("a reason that says nothing of it")
        << QStringList{"backed up"} << QStringList{"C.h3e is already the translation of C.h4e, not written"}
        << "backed up; left unchanged: C.h3e is already the translation of C.h4e, not written";
    QTest::newRow("a reason that starts with it")
        << QStringList{} << QStringList{"left unchanged: already holds these values"}
        << "left unchanged: already holds these values";
    // The two reasons are equal only once the ending is off the first, so duplicates have to be
    // dropped after that, not before.
    QTest::newRow("the same reason twice")
        << QStringList{} << QStringList{"read-only, left unchanged", "read-only"} << "left unchanged: read-only";
    QTest::newRow("nothing") << QStringList{} << QStringList{} << "";
}

void TestPlanText::outcome()
{
    QFETCH(QStringList, done);
    QFETCH(QStringList, failures);
    QFETCH(QString, text);
    QCOMPARE(outcomeText(done, failures), text);
}

// This main creates no application object, so the functions tested here must work without one.
QTEST_APPLESS_MAIN(TestPlanText)
#include "tst_planText.moc"
