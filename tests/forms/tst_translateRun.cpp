// SPDX-License-Identifier: GPL-3.0-or-later
// The translation steps of a family tab's Run and the Run of the HD 300 / 400 tab: output names,
// the finishing of translated presets for the tab's model, existing outputs, short sources.

#include "fixtures.h"
#include "reportText.h"
#include "forms/tabPlan.h"
#include "translate/missingEffects.h"
#include "translate/translate.h"

#include <QFile>
#include <QtTest>
#include <functional>

using namespace pm;
using fx::Dir;

// The function type is the one called Setup further down. Its comma lies inside parentheses, so
// the macro still sees a single argument.
Q_DECLARE_METATYPE(pm::DeviceVariant)
Q_DECLARE_METATYPE(std::function<void(pm::Selections &, const fx::Dir &)>)

namespace {

constexpr DeviceVariant H5 = DeviceVariant::Hd500;

// The path has to match exactly, the reason just in part, so a test can name the telling words
// without fixing the whole message.
bool failedWith(const RunReport &r, const QString &path, const QString &reasonPart)
{
    for (const Failure &f : r.failures) {
        if (f.path == path && f.reason.contains(reasonPart))
            return true;
    }
    return false;
}

// Each call starts from a fresh RunState, so nothing carries over from one Run to the next. The
// call inside has four arguments and reaches the program's own runTab through the namespace of its
// argument types, not this helper again.
RunReport runTab(DeviceVariant tab, const Selections &s, const Dir &d)
{
    RunState state;
    return runTab(tab, s, d.path(), state);
}

// The HD 300 / 400 tab goes through the same entry point as the family tabs, with Hd300 standing
// for it.
RunReport runThree(const Selections &s, const Dir &d)
{
    RunState state;
    return runTab(DeviceVariant::Hd300, s, d.path(), state);
}

// Asks the translator directly for the bytes that belong to one file name suffix, as the expected
// content of a file the Run wrote. An unknown suffix gives an empty array, which can't equal a
// written preset, so the comparison fails instead of passing by accident.
QByteArray compactOutput(const QByteArray &record, translate::CompactVariant v, const QString &suffix)
{
    for (const translate::CompactOutput &o : translate::translateToCompact(record, v)) {
        if (o.suffix == suffix)
            return o.bytes;
    }
    return {};
}

// Puts an effect into block k of a full record. Blocks are 256 bytes apart from offset 1104, with
// the category at +1 and the model at +3: block 2 starts at 1616, so its two bytes are 1617 and
// 1619. The record has to be full length already.
void setBlock(QByteArray &record, int k, std::uint8_t category, std::uint8_t model)
{
    record[1104 + 256 * k + 1] = char(category);
    record[1104 + 256 * k + 3] = char(model);
}

} // namespace

class TestTranslateRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translatedPresetTakesTheTabsModel_data();
    void translatedPresetTakesTheTabsModel();
    void existingOutputIsBackedUpFirst();
    void readOnlyOutputIsNotReplaced();
    void translationsNeverOverwriteEachOther_data();
    void translationsNeverOverwriteEachOther();
    void shortSourceIsReportedAndCounted();
    void run300Outputs();
    void run300CombinationNames();
    void rerunLeavesOutputsUpToDate_data();
    void rerunLeavesOutputsUpToDate();
    void run300ExistingOutputAndHd400();
    void run300WithoutTargetBox();
    void effectPicksIntoPlan_data();
    void effectPicksIntoPlan();
    void run300WithChangedPicks();
};

void TestTranslateRun::translatedPresetTakesTheTabsModel_data()
{
    QTest::addColumn<DeviceVariant>("tab");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("inputsPosition"); // "Change Inputs:" input 1 on the tab, -1 for none
    // The code expected in byte 4134 of the output. It isn't the position of the column before:
    // Desktop position 1 gives 2 and ProX position 11 gives 13.
    QTest::addColumn<int>("in1");
    // The new-record image holds input 1 "Aux" (3) and input 2 "Same" (0) of the HD 500 family.
    QTest::newRow("HD 500") << DeviceVariant::Hd500 << ".h5e" << -1 << 3;
    QTest::newRow("HD 500X") << DeviceVariant::Hd500X << ".5xe" << -1 << 3;
    // Aux can't be carried over to this model, so input 1 falls back to 1. The HD 500 rows keep
    // the 3.
    QTest::newRow("HD Desktop: no Aux, its default") << DeviceVariant::Desktop << ".hbe" << -1 << 1;
    QTest::newRow("HD Desktop: the tab's Mic") << DeviceVariant::Desktop << ".hbe" << 1 << 2;
    QTest::newRow("HD Pro: no Aux, its default") << DeviceVariant::Pro << ".hre" << -1 << 1;
    QTest::newRow("HD ProX: the tab's SPDIF L") << DeviceVariant::ProX << ".pxe" << 11 << 13;
}

void TestTranslateRun::translatedPresetTakesTheTabsModel()
{
    QFETCH(DeviceVariant, tab);
    QFETCH(QString, extension);
    QFETCH(int, inputsPosition);
    QFETCH(int, in1);
    Dir d;
    // The compact name has 16 characters. The record's name field has 32, which is why the check
    // below expects 16 more spaces.
    const QByteArray source = fx::compactPreset(1, "Lead Tone 1     ");
    // The inner dot shows that just the last extension is replaced: the output is Lead.x.h5e, not
    // Lead.h5e.
    d.put("Lead.x.h3e", source);
    Selections s;
    s.tab(tab).translate = true;
    // For -1 the box stays clear, so the input comes from the translation and the fallback of the
    // model. Otherwise the tab's own choice has to win.
    if (inputsPosition >= 0) {
        s.tab(tab).inputsChecked = true;
        s.tab(tab).source1Position = inputsPosition;
    }
    const RunReport r = runTab(tab, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(r.tally.translated.value_or(0), 1);

    const QByteArray out = d.get("Lead.x" + extension);
    QCOMPARE(out.size(), 4136);
    QVERIFY(fx::hasIdentity(out, FileKind::Preset, tab));
    // The two inputs are the last two bytes of the 4136-byte record. The casts keep the comparison
    // independent of whether char is signed.
    QCOMPARE(std::uint8_t(out.at(4134)), std::uint8_t(in1));
    // Input 2 stays "Same" (0) on every tab, also where input 1 had to change.
    QCOMPARE(std::uint8_t(out.at(4135)), std::uint8_t(0));
    QCOMPARE(out.mid(40, 32), QByteArray("Lead Tone 1     ") + QByteArray(16, ' '));
    // Apart from the identity and the inputs, the file is the translation itself.
    QByteArray expected = fx::withIdentity(*translate::translateToRecord(source), FileKind::Preset, tab);
    expected[4134] = char(in1);
    QCOMPARE(out, expected);
    // The source stays; it was backed up.
    QCOMPARE(d.get("Lead.x.h3e"), source);
    QCOMPARE(d.backups(), QStringList{"Lead.x.h3e"});
}

void TestTranslateRun::existingOutputIsBackedUpFirst()
{
    Dir d;
    const QByteArray users = fx::familyFile(FileKind::Preset, DeviceVariant::Pro, 2);
    // This is the very name that translating Lead.h4e on the HD Pro tab produces, so the Run has
    // to replace it.
    d.put("Lead.hre", users);
    d.put("Lead.h4e", fx::compactPreset(3));
    Selections s;
    s.tab(DeviceVariant::Pro).translate = true;
    // Only another tab's box asks for backups of the sources; the user's file is copied anyway.
    for (FamilyTabSelections &t : s.tabs)
        t.backup = false;
    s.threeBackup = false;
    const RunReport r = runTab(DeviceVariant::Pro, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    // The source Lead.h4e is not in the list, since its backup hangs on the boxes. The copy of a
    // file about to be replaced does not.
    QCOMPARE(d.backups(), QStringList{"Lead.hre"});
    QCOMPARE(d.backup("Lead.hre"), users);
    QVERIFY(d.get("Lead.hre") != users);
    QVERIFY(fx::hasIdentity(d.get("Lead.hre"), FileKind::Preset, DeviceVariant::Pro));
    // The backup is reported although every backup box is clear, because the copy of Lead.hre was
    // made.
    QCOMPARE(r.statusText, QStringLiteral("Done: 1 file translated. Backup created."));
}

void TestTranslateRun::readOnlyOutputIsNotReplaced()
{
    Dir d;
    const QByteArray users = fx::familyFile(FileKind::Preset, H5, 4);
    d.put("Lead.h5e", users);
    // Leaves the owner read permission alone, so the output exists but may not be written.
    QVERIFY(QFile::setPermissions(d.file("Lead.h5e"), QFileDevice::ReadOwner));
    d.put("Lead.h3e", fx::compactPreset(5));
    // A second source shows that one refused output doesn't end the step.
    d.put("Other.h3e", fx::compactPreset(6));
    Selections s;
    s.tab(H5).translate = true;
    const RunReport r = runTab(H5, s, d);
    // The failure names the output that could not be replaced, not the source Lead.h3e.
    QVERIFY2(failedWith(r, d.file("Lead.h5e"), "read-only"), qPrintable(fx::failureLines(r)));
    QCOMPARE(d.get("Lead.h5e"), users);
    QVERIFY(d.has("Other.h5e"));
    // Lead.h3e produced nothing, so Other.h3e is the one file counted.
    QCOMPARE(r.tally.translated.value_or(0), 1);
}

using Setup = std::function<void(Selections &, const Dir &)>;

void TestTranslateRun::translationsNeverOverwriteEachOther_data()
{
    QTest::addColumn<DeviceVariant>("tab");
    // A row brings its own files and ticks as a function, which the test calls on an empty
    // directory and default Selections.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("refused"); // the source not translated
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("names"); // the directory afterwards
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<int>("translated"); // the refused source is not among them

    // Both sources lead to Lead.5xe. The .h3e step comes first and keeps the name, and the .h4e
    // source is refused and stays.
    QTest::newRow("X.h3e and X.h4e, one step after the other")
        << DeviceVariant::Hd500X << Setup([](Selections &s, const Dir &d) {
               d.put("Lead.h3e", fx::compactPreset(7));
               d.put("Lead.h4e", fx::compactPreset(8));
               s.tab(DeviceVariant::Hd500X).translate = true;
           })
        << "Lead.h4e" << "Lead.5xe is already the translation of Lead.h3e, not written"
        << QStringList{"Lead.5xe", "Lead.h3e", "Lead.h4e"} << QStringList{"Lead.5xe"} << 1;
    // Lead.H3E is listed before Lead.h3e; the user's Lead.5xe is copied once, before the first
    // translation replaces it.
    QTest::newRow("two sources of one step, over a user's file")
        << DeviceVariant::Hd500X << Setup([](Selections &s, const Dir &d) {
               d.put("Lead.5xe", fx::familyFile(FileKind::Preset, DeviceVariant::Hd500X, 31));
               // The names of the two sources differ in case alone, so this row needs a file
               // system that keeps them apart.
               d.put("Lead.H3E", fx::compactPreset(7));
               d.put("Lead.h3e", fx::compactPreset(33));
               // With the source backups off, the copy of the user's Lead.5xe is the one that has
               // to appear in backup/.
               for (FamilyTabSelections &t : s.tabs)
                   t.backup = false;
               s.tab(DeviceVariant::Hd500X).translate = true;
           })
        << "Lead.h3e" << "Lead.5xe is already the translation of Lead.H3E, not written"
        << QStringList{"Lead.5xe", "Lead.H3E", "Lead.h3e"} << QStringList{"Lead.5xe"} << 1;
    // Conversion runs before translation, so the Lead.h5e it leaves already belongs to this Run
    // when Lead.h3e is reached. Nothing is translated, hence the count of 0.
    QTest::newRow("a file this Run converted")
        << H5 << Setup([](Selections &s, const Dir &d) {
               d.put("Lead.5xe", fx::familyFile(FileKind::Preset, DeviceVariant::Hd500X, 34));
               d.put("Lead.h3e", fx::compactPreset(7));
               // This box turns the tab's .5xe preset into .h5e. The old file is gone afterwards
               // and is looked for in backup/.
               s.tab(H5).convert[0][0] = true;
               s.tab(H5).translate = true;
           })
        << "Lead.h3e" << "Lead.h5e is already the conversion of Lead.5xe, not written"
        << QStringList{"Lead.h3e", "Lead.h5e"} << QStringList{"Lead.h5e"} << 0;
    // The later source would write Fx10110.h3e, which the first wrote, and Fx20110.h3e, which no
    // other source writes: it writes neither, so no set of combination files mixes two sources.
    QTest::newRow("HD 300 combination files")
        << DeviceVariant::Hd300 << Setup([](Selections &s, const Dir &d) {
               // One slot-1 effect, one slot-3 effect and one reverb make a single combination,
               // Fx10110.h3e.
               QByteArray one = fx::presetWithoutEffects(H5, 35, false);
               setBlock(one, 2, 0, 11);
               setBlock(one, 3, 2, 17);
               setBlock(one, 6, 4, 30);
               d.put("Fx.h5e", one);
               QByteArray two = fx::presetWithoutEffects(DeviceVariant::Hd500X, 36, false);
               setBlock(two, 2, 0, 11);
               // The second slot-1 effect gives this source two combinations, 10110 and 20110. The
               // first clashes with the file of Fx.h5e and the second would have been free.
               setBlock(two, 5, 0, 11);
               setBlock(two, 3, 2, 17);
               setBlock(two, 6, 4, 30);
               d.put("Fx.5xe", two);
               s.threePatchH3e = true;
               s.threeBackup = false;
           })
        << "Fx.5xe" << "Fx10110.h3e is already the translation of Fx.h5e, not written"
        << QStringList{"Fx.5xe", "Fx.h5e", "Fx10110.h3e"} << QStringList{"Fx10110.h3e"} << 1;
}

void TestTranslateRun::translationsNeverOverwriteEachOther()
{
    QFETCH(DeviceVariant, tab);
    QFETCH(Setup, setup);
    QFETCH(QString, refused);
    QFETCH(QString, reason);
    QFETCH(QStringList, names);
    QFETCH(QStringList, written);
    QFETCH(int, translated);
    Dir d;
    Selections s;
    setup(s, d);
    // Taken after the setup and before the Run, so it holds exactly the files the Run could have
    // harmed.
    const QMap<QString, QByteArray> before = d.snapshot();
    const RunReport r = runTab(tab, s, d);
    // The whole list is compared, so a second failure would show as well. The path is that of the
    // refused source, not of the output it was aiming at.
    QCOMPARE(r.failures, (QList<Failure>{{d.file(refused), reason}}));
    QCOMPARE(d.names(), names);
    QStringList writtenNames;
    for (const QString &p : r.written)
        writtenNames << QFileInfo(p).fileName();
    QCOMPARE(writtenNames, written);
    QCOMPARE(r.tally.translated.value_or(0), translated);
    // What was there before is in place or in backup/; no copy of a file this Run wrote.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // A file counts as kept only with its old bytes. Lead.5xe in the second row is still there
        // under its name but with new content, so its copy in backup/ has to match.
        const bool kept = d.has(it.key()) && d.get(it.key()) == it.value();
        QVERIFY2(kept || (d.has("backup/" + it.key()) && d.backup(it.key()) == it.value()), qPrintable(it.key()));
    }
    for (const QString &name : d.backups())
        QVERIFY2(before.contains(name), qPrintable(name));
}

void TestTranslateRun::shortSourceIsReportedAndCounted()
{
    Dir d;
    // Cuts a compact preset of 200 bytes down to 150, the two numbers the failure has to name.
    d.put("Cut.h3e", fx::compactPreset(9).left(150));
    d.put("Fine.h4e", fx::compactPreset(10));
    Selections s;
    s.tab(DeviceVariant::ProX).translate = true;
    const RunReport r = runTab(DeviceVariant::ProX, s, d);
    QVERIFY(failedWith(r, d.file("Cut.h3e"), "150 of 200 bytes"));
    QCOMPARE(r.failures.size(), 1);
    // A source that is too short leaves no partial output behind.
    QVERIFY(!d.has("Cut.pxe"));
    QVERIFY(d.has("Fine.pxe"));
    QCOMPARE(r.tally.translated.value_or(0), 1);
    // The status line counts the files that succeeded. The failure has to be read from the
    // failures list.
    QCOMPARE(r.statusText, QStringLiteral("Done: 1 file translated. Backup created."));
}

void TestTranslateRun::run300Outputs()
{
    Dir d;
    const QByteArray lead = fx::presetWithoutEffects(H5, 11, false);
    const QByteArray duo = fx::presetWithoutEffects(DeviceVariant::Pro, 12, true);
    const QByteArray userH3e = fx::compactPreset(13);
    d.put("Lead.h5e", lead);
    d.put("Duo.x.hre", duo);
    d.put("Lead.h3e", userH3e); // a file under the base name is never touched
    const QByteArray proX = fx::presetWithoutEffects(DeviceVariant::ProX, 14, false);
    d.put("Wide.pxe", proX); // the tab's title names the HD Pro(X): its presets are sources too
    d.put("Set.h5b", fx::familyFile(FileKind::Bundle, H5, 15));
    Selections s;
    s.threePatchH3e = true;
    const RunReport r = runThree(s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(d.names(), (QStringList{"Duo.x.hre", "Duo.x00000.h3e", "Duo.x000002ndAmp.h3e", "Lead.h3e", "Lead.h5e",
                                     "Lead00000.h3e", "Set.h5b", "Wide.pxe", "Wide00000.h3e"}));
    QCOMPARE(d.get("Wide00000.h3e"), compactOutput(proX, translate::CompactVariant::Hd300, "00000"));
    QCOMPARE(d.get("Wide.pxe"), proX);
    QCOMPARE(d.get("Lead00000.h3e"), compactOutput(lead, translate::CompactVariant::Hd300, "00000"));
    QCOMPARE(d.get("Duo.x000002ndAmp.h3e"), compactOutput(duo, translate::CompactVariant::Hd300, "000002ndAmp"));
    QCOMPARE(d.get("Lead00000.h3e").size(), 200);
    QCOMPARE(d.get("Lead.h3e"), userH3e);
    QCOMPARE(d.get("Lead.h5e"), lead);
    QCOMPARE(d.backups(), (QStringList{"Duo.x.hre", "Lead.h5e", "Wide.pxe"}));
    QCOMPARE(r.tally.translated.value_or(0), 3);
    QCOMPARE(r.statusText, QStringLiteral("Done: 3 files translated into 4 files. Backup created."));
}

void TestTranslateRun::run300CombinationNames()
{
    Dir d;
    QByteArray fx2 = fx::presetWithoutEffects(DeviceVariant::Hd500X, 16, false);
    setBlock(fx2, 2, 0, 11); // slot-1 effects in blocks 2 and 5
    setBlock(fx2, 5, 0, 11);
    setBlock(fx2, 3, 2, 17); // one slot-3 effect
    setBlock(fx2, 6, 4, 30); // one reverb
    d.put("Fx.5xe", fx2);
    Selections s;
    s.threePatchH3e = true;
    s.threeBackup = false;
    const RunReport r = runThree(s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(d.names(), (QStringList{"Fx.5xe", "Fx10110.h3e", "Fx20110.h3e"}));
    QCOMPARE(r.statusText, QStringLiteral("Done: 1 file translated into 2 files."));
}

void TestTranslateRun::rerunLeavesOutputsUpToDate_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<bool>("oneChanged"); // an output the user changed since is written again
    QTest::newRow("run") << false << false;
    QTest::newRow("dry run") << true << false;
    QTest::newRow("one output changed since") << false << true;
}

// The same translation run again finds its outputs holding their bytes: neither written nor copied
// into backup/, and counted as up to date.
void TestTranslateRun::rerunLeavesOutputsUpToDate()
{
    QFETCH(bool, dryRun);
    QFETCH(bool, oneChanged);
    Dir d;
    QByteArray fx2 = fx::presetWithoutEffects(DeviceVariant::Hd500X, 16, false);
    setBlock(fx2, 2, 0, 11); // two outputs, as in run300CombinationNames
    setBlock(fx2, 5, 0, 11);
    setBlock(fx2, 3, 2, 17);
    setBlock(fx2, 6, 4, 30);
    d.put("Fx.5xe", fx2);
    Selections s;
    s.threePatchH3e = true;
    const RunReport first = runThree(s, d);
    QVERIFY2(first.ok(), qPrintable(fx::failureLines(first)));
    QCOMPARE(first.tally.outputs, 2);
    const QStringList backups = d.backups();
    const QByteArray output = d.get("Fx20110.h3e");
    if (oneChanged)
        d.put("Fx20110.h3e", QByteArray(output).replace(0, 1, "Z"));
    const QDateTime before = QFileInfo(d.file("Fx10110.h3e")).lastModified();
    QTest::qWait(20);

    RunState state;
    const RunReport r = runTab(DeviceVariant::Hd300, s, d.path(), state, {}, dryRun);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(QFileInfo(d.file("Fx10110.h3e")).lastModified(), before);
    QCOMPARE(d.get("Fx20110.h3e"), oneChanged && !dryRun ? output : oneChanged ? d.get("Fx20110.h3e") : output);
    QCOMPARE(r.tally.upToDate, oneChanged ? 1 : 2);
    QCOMPARE(r.tally.outputs, oneChanged ? 1 : 0);
    if (oneChanged) {
        // The changed output is the user's now: copied before it is replaced.
        QCOMPARE(r.written, QStringList{d.file("Fx20110.h3e")});
        QVERIFY(d.backups().contains("Fx20110.h3e"));
        QCOMPARE(r.statusText, QStringLiteral("Done: 1 file translated, 1 file already up to date. Backup created."));
    } else {
        QCOMPARE(r.written, QStringList());
        QCOMPARE(d.backups(), backups); // the source's copy is kept as it is, no output is copied
        // The source's copy was there already: no backup was made, and none is claimed.
        QCOMPARE(r.statusText, (dryRun ? QStringLiteral("Dry run: ") : QStringLiteral("Done: ")) +
                                   QStringLiteral("1 file translated, 2 files already up to date."));
    }
    if (dryRun) {
        QCOMPARE(r.outcomes.size(), 1);
        QVERIFY2(r.outcomes[0].done.contains("already up to date: Fx10110.h3e, Fx20110.h3e"),
                 qPrintable(r.outcomes[0].done.join(" | ")));
    }
}

void TestTranslateRun::run300ExistingOutputAndHd400()
{
    Dir d;
    const QByteArray lead = fx::presetWithoutEffects(DeviceVariant::Desktop, 17, false);
    d.put("Lead.hbe", lead);
    const QByteArray users = fx::compactPreset(18);
    // The name is exactly what Lead.hbe gives without effects, suffix included, so the Run has to
    // replace this file.
    d.put("Lead00000.h4e", users);
    // One byte short of a full record is enough for the source to be refused.
    d.put("Cut.hbe", lead.left(4135));
    Selections s;
    s.threePatchH4e = true;
    s.threeBackup = false; // the user's file is copied whatever the boxes say
    const RunReport r = runThree(s, d);
    QVERIFY(failedWith(r, d.file("Cut.hbe"), "4135 of 4136 bytes"));
    QCOMPARE(r.failures.size(), 1);
    QCOMPARE(d.backups(), QStringList{"Lead00000.h4e"});
    QCOMPARE(d.backup("Lead00000.h4e"), users);
    QCOMPARE(d.get("Lead00000.h4e"), compactOutput(lead, translate::CompactVariant::Hd400, "00000"));
    QVERIFY(!d.has("Cut00000.h4e"));
    QCOMPARE(r.tally.translated.value_or(0), 1);
}

void TestTranslateRun::run300WithoutTargetBox()
{
    Dir d;
    d.put("Lead.h5e", fx::presetWithoutEffects(H5, 19, false));
    // The backup box is ticked by default, yet with no target chosen the Run ends before it
    // creates backup/.
    const Selections s; // neither target box
    const RunReport r = runThree(s, d);
    QVERIFY(r.ok());
    QCOMPARE(d.names(), QStringList{"Lead.h5e"});
    QVERIFY(!d.has("backup"));
    QCOMPARE(r.tally.translated.value_or(0), 0);
    // An empty Run is no failure: it reports ok and explains itself in the status text.
    QCOMPARE(r.statusText, QStringLiteral("Nothing to do: no box is ticked."));
}

using Picks = std::vector<EffectPick>;
using Replacements = std::vector<translate::EffectReplacement>;
Q_DECLARE_METATYPE(Picks)
Q_DECLARE_METATYPE(Replacements)

void TestTranslateRun::effectPicksIntoPlan_data()
{
    using translate::EffectKind;
    QTest::addColumn<bool>("hd400");
    // The names and list positions of the effect boxes on the HD 300 page. The HD 400 page has its
    // own column, since the same position can mean a different effect there.
    QTest::addColumn<Picks>("picks300");
    QTest::addColumn<Picks>("picks400");
    QTest::addColumn<Replacements>("expected");
    const Replacements none;
    QTest::newRow("no box moved") << false << Picks{} << Picks{} << none;
    // Positions of the HD 300 list: 9 Red Comp (the Tube Comp's start), 8 Boost Comp, 55 Digital Delay.
    QTest::newRow("a box at the pick of its table row") << false << Picks{{"Tube Comp", 9}} << Picks{} << none;
    // An expected entry maps the category and model in the record to the slot kind and model to
    // write. Tube Comp is {0, 14} and position 8 gives Slot1 model 18. Vocoder is {10, 38} and
    // position 55 gives Slot3 model 7. The Slow Filter pick adds no entry.
    QTest::newRow("changed picks")
        << false << Picks{{"Tube Comp", 8}, {"Vocoder", 55}, {"Slow Filter", 47}} << Picks{}
        << Replacements{{{0, 14}, {EffectKind::Slot1, 18}}, {{10, 38}, {EffectKind::Slot3, 7}}};
    QTest::newRow("the other page's boxes are not read")
        << false << Picks{} << Picks{{"Tube Comp", 8}} << none;
    // An unknown name is passed over: it gives no replacement and doesn't disturb the plan.
    QTest::newRow("a box the unit does not know") << false << Picks{{"Flanger", 3}} << Picks{} << none;
    // HD 400 list: 13 Vetta Juice, 58 the Vocoder's start (Seeker).
    QTest::newRow("HD 400") << true << Picks{{"Tube Comp", 8}} << Picks{{"Tube Comp", 13}, {"Vocoder", 58}}
                            << Replacements{{{0, 14}, {EffectKind::Slot1, 23}}};
}

void TestTranslateRun::effectPicksIntoPlan()
{
    QFETCH(bool, hd400);
    QFETCH(Picks, picks300);
    QFETCH(Picks, picks400);
    QFETCH(Replacements, expected);
    Selections s;
    // Exactly one target box is ticked in a row, so the list of the other unit has to stay empty
    // even where it has picks.
    s.threePatchH3e = !hd400;
    s.threePatchH4e = hd400;
    s.threePicksHd300 = picks300;
    s.threePicksHd400 = picks400;
    RunState state;
    // Only the plan is built here. No directory is involved, so the mapping is tested apart from
    // the writing of files.
    const RunPlan plan = planForTab(DeviceVariant::Hd300, s, state, false);
    QCOMPARE(plan.translateToHd400, hd400);
    QVERIFY(plan.hd300Replacements == (hd400 ? Replacements{} : expected));
    QVERIFY(plan.hd400Replacements == (hd400 ? expected : Replacements{}));
}

// The Run writes what the picks choose: the Vocoder as a delay moves into slot 3.
void TestTranslateRun::run300WithChangedPicks()
{
    Dir d;
    // One record serves both Runs below, so the picks alone account for the different names and
    // bytes.
    QByteArray rec = fx::presetWithoutEffects(H5, 17, false);
    setBlock(rec, 2, 0, 14);  // Tube Comp
    setBlock(rec, 4, 10, 38); // Vocoder
    d.put("Fx.h5e", rec);
    Selections s;
    s.threePatchH3e = true;
    s.threeBackup = false;
    s.threePicksHd300 = {{"Tube Comp", 8}, {"Vocoder", 55}}; // Boost Comp, Digital Delay
    const RunReport r = runThree(s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    // The third digit is set because the Vocoder now counts as a slot-3 effect, and the second
    // stays 0.
    QCOMPARE(d.names(), (QStringList{"Fx.h5e", "Fx10100.h3e"}));
    const QByteArray out = d.get("Fx10100.h3e");
    // Bytes 117 and 133 hold the models for slot 1 and slot 3. They are the 18 and 7 that the plan
    // gives for the same picks in effectPicksIntoPlan.
    QCOMPARE(int(quint8(out[117])), 18);
    QCOMPARE(int(quint8(out[133])), 7);

    s.threePicksHd300 = {{"Tube Comp", 9}, {"Vocoder", 46}}; // the starting positions
    // A directory of its own keeps the files of the first Run out of the second list of names.
    Dir today;
    today.put("Fx.h5e", rec);
    QVERIFY(runThree(s, today).ok());
    // At its starting position the Vocoder sets the second digit instead of the third, so the same
    // record now gives 11000.
    QCOMPARE(today.names(), (QStringList{"Fx.h5e", "Fx11000.h3e"}));
    // Picks at their starting positions have to match a translation that was given no picks at
    // all, byte for byte.
    QCOMPARE(today.get("Fx11000.h3e"), compactOutput(rec, translate::CompactVariant::Hd300, "11000"));
}

QTEST_GUILESS_MAIN(TestTranslateRun)
#include "tst_translateRun.moc"
