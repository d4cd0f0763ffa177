// SPDX-License-Identifier: GPL-3.0-or-later
// The Run as a whole: its status steps and texts, the backup passes with their cross-tab rules,
// the selections kept between Runs, and dry runs.

#include "fixtures.h"
#include "reportText.h"
#include "forms/tabPlan.h"

#include <QtTest>
#include <functional>

using namespace pm;
using fx::Dir;

namespace {

// Each row or test prepares a directory and a Selections, starts runTab for one tab and compares
// the report with the files left behind. Most tables carry a Setup function, which fills both at
// once so that files and ticked boxes stay together. Backup boxes start ticked and those of other
// tabs can take part in a Run, so rows about copies clear them all first or count on that. The dry
// run tests compare a prediction with a real Run on an equal directory.
constexpr DeviceVariant H5 = DeviceVariant::Hd500;
constexpr DeviceVariant X5 = DeviceVariant::Hd500X;
constexpr DeviceVariant Hb = DeviceVariant::Desktop;
constexpr DeviceVariant Hr = DeviceVariant::Pro;
constexpr DeviceVariant Px = DeviceVariant::ProX;
constexpr DeviceVariant Three = DeviceVariant::Hd300; // stands for the HD 300 / 400 tab here

using Setup = std::function<void(Selections &, const Dir &)>;

// Negative, so that it cannot be mistaken for a list position, which starts at 0.
constexpr int kTranslate = -1; // a Run of the HD 300 / 400 tab in backupHistory

RunReport runOn(DeviceVariant tab, const Selections &s, const Dir &d, bool dryRun = false)
{
    // The state is new for each call and is dropped afterwards. A test about values carried from
    // one Run to the next has to call runTab with a state of its own.
    RunState state;
    return runTab(tab, s, d.path(), state, {}, dryRun);
}

void clearAllBackups(Selections &s)
{
    // Clearing the running tab's box alone is not enough to prevent copies, since other tabs'
    // boxes count too. The HD 300 / 400 tab keeps its box outside the list of family tabs and
    // needs its own line.
    for (FamilyTabSelections &t : s.tabs)
        t.backup = false;
    s.threeBackup = false;
}


QStringList namesOf(const QStringList &paths)
{
    // Duplicates are kept on purpose: a file reported twice as backed up would make the list
    // longer than the expected one. Sorting removes the dependence on the order in which the Run
    // made the copies.
    QStringList names;
    for (const QString &p : paths)
        names << QFileInfo(p).fileName();
    names.sort();
    return names;
}

} // namespace

// The macro has to stand at global scope, outside the unnamed namespace. It lets test tables hold
// a Setup as a column value, which QFETCH then reads back.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(pm::DeviceVariant)

class TestRunSequence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusSteps_data();
    void statusSteps();
    void backupPasses_data();
    void backupPasses();
    void backupHistory_data();
    void backupHistory();
    void numbersContinueAfterTheHighest();
    void dottedNamesKeepTheirWholeBase_data();
    void dottedNamesKeepTheirWholeBase();
    void usersFileKeepsItsBackupWithinARun();
    void selectionsSurviveBetweenRuns();
    void dryRunWritesNothingAndReportsTheSame_data();
    void dryRunWritesNothingAndReportsTheSame();
    void dryRunPredictsBackupFailure();
};

void TestRunSequence::statusSteps_data()
{
    QTest::addColumn<DeviceVariant>("tab");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("status");

    const QString nothing = QStringLiteral("Nothing to do: no box is ticked.");
    QTest::newRow("nothing ticked") << H5 << Setup([](Selections &, const Dir &) {}) << nothing;
    QTest::newRow("own backup box cleared")
        << H5 << Setup([](Selections &s, const Dir &) { s.tab(H5).backup = false; }) << nothing;
    // Another tab's backup box makes the copies: the status says a copy was made.
    QTest::newRow("counts add up over the sources")
        << Hr << Setup([](Selections &s, const Dir &d) {
               s.tab(Hr).backup = false;
               s.tab(Hr).convert[1] = {true, false, false}; // HD 500X presets
               s.tab(Hr).convert[3] = {false, false, true}; // HD ProX setlists
               d.put("a.5xe", fx::familyFile(FileKind::Preset, X5, 1));
               d.put("b.5xe", fx::familyFile(FileKind::Preset, X5, 2));
               d.put("c.pxs", fx::familyFile(FileKind::Setlist, Px, 3));
           })
        << "Done: 3 files patched and renamed. Backup created.";
    QTest::newRow("no copy made, no backup sentence")
        << Hr << Setup([](Selections &s, const Dir &d) {
               clearAllBackups(s);
               s.tab(Hr).convert[1] = {true, false, false};
               d.put("a.5xe", fx::familyFile(FileKind::Preset, X5, 1));
           })
        << "Done: 1 file patched and renamed.";
    QTest::newRow("conversion, then the edit pass")
        << H5 << Setup([](Selections &s, const Dir &d) {
               s.tab(H5).convert[0][0] = true;
               s.tab(H5).modify[0] = true;
               s.tab(H5).editChecked[std::size_t(EditSlot::Mic1)] = true; // a change for both files
               s.tab(H5).editPosition[std::size_t(EditSlot::Mic1)] = 5;
               d.put("a.5xe", fx::familyFile(FileKind::Preset, X5, 4));
               d.put("b.h5e", fx::familyFile(FileKind::Preset, H5, 5));
           })
        << "Done: 1 file patched and renamed, 2 files edited. Backup created.";
    QTest::newRow("HD Pro: conversion then translation")
        << Hr << Setup([](Selections &s, const Dir &d) {
               s.tab(Hr).convert[0][0] = true;
               s.tab(Hr).translate = true;
               for (const char *n : {"a.h5e", "b.h5e", "c.h5e"})
                   d.put(n, fx::familyFile(FileKind::Preset, H5, 6));
               d.put("x.h3e", fx::compactPreset(7));
               d.put("y.h4e", fx::compactPreset(8));
           })
        << "Done: 3 files patched and renamed, 2 files translated. Backup created.";
    QTest::newRow("HD ProX: translation without backup")
        << Px << Setup([](Selections &s, const Dir &d) {
               s.tab(Px).translate = true;
               s.tab(Px).backup = false;
               d.put("x.h3e", fx::compactPreset(9));
           })
        << "Done: 1 file translated.";
    QTest::newRow("HD 500: translation says translated")
        << H5 << Setup([](Selections &s, const Dir &d) {
               s.tab(H5).translate = true;
               d.put("x.h3e", fx::compactPreset(10));
               d.put("y.h4e", fx::compactPreset(11));
           })
        << "Done: 2 files translated. Backup created.";
    QTest::newRow("HD Desktop: translation then edit")
        << Hb << Setup([](Selections &s, const Dir &d) {
               s.tab(Hb).translate = true;
               s.tab(Hb).modify[0] = true;
               s.tab(Hb).editChecked[std::size_t(EditSlot::Mic1)] = true;
               s.tab(Hb).editPosition[std::size_t(EditSlot::Mic1)] = 5;
               d.put("x.h3e", fx::compactPreset(12));
           })
        << "Done: 1 file translated, 1 file edited. Backup created.";
    QTest::newRow("HD Desktop: translation, nothing left to edit") << Hb << Setup([](Selections &s, const Dir &d) {
        s.tab(Hb).translate = true;
        s.tab(Hb).modify[0] = true; // stamps the identity the translation gave already
        d.put("x.h3e", fx::compactPreset(12));
    }) << "Done: 1 file translated, 1 file already up to date. Backup created.";
    QTest::newRow("HD 300 / 400 tab") << Three << Setup([](Selections &s, const Dir &d) {
        s.threePatchH3e = true;
        d.put("a.h5e", fx::presetWithoutEffects(H5, 13, false));
        d.put("b.5xe", fx::presetWithoutEffects(X5, 14, true));
        d.put("c.hbe", fx::presetWithoutEffects(Hb, 15, false));
        d.put("d.hre", fx::presetWithoutEffects(Hr, 16, false));
        d.put("e.pxe", fx::presetWithoutEffects(Px, 17, false));
    }) << "Done: 5 files translated into 6 files. Backup created.";
    QTest::newRow("HD 300 / 400 tab, backup box cleared")
        << Three << Setup([](Selections &s, const Dir &) {
               s.threePatchH4e = true;
               s.threeBackup = false;
           })
        << "Done: 0 files translated.";
}

void TestRunSequence::statusSteps()
{
    QFETCH(DeviceVariant, tab);
    QFETCH(Setup, setup);
    QFETCH(QString, status);
    Dir d;
    Selections s;
    // The setup has to run before the Run is started, as it supplies both the files and the ticks.
    // Rows that tick nothing must also end without failures.
    setup(s, d);
    const RunReport r = runOn(tab, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(r.statusText, status);
}

void TestRunSequence::backupPasses_data()
{
    QTest::addColumn<DeviceVariant>("tab");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("backups");

    auto files = [](const Dir &d) {
        d.put("Clean.5xe", fx::familyFile(FileKind::Preset, X5, 21));
        d.put("Set.5xb", fx::familyFile(FileKind::Bundle, X5, 22));
        d.put("Lead.h5e", fx::familyFile(FileKind::Preset, H5, 23));
        d.put("Band.h5b", fx::familyFile(FileKind::Bundle, H5, 24));
        d.put("Tone.h3e", fx::compactPreset(25));
        d.put("Tone4.h4e", fx::compactPreset(26));
    };
    QTest::newRow("conversion: another tab's box takes part")
        << H5 << Setup([files](Selections &s, const Dir &d) {
               files(d);
               clearAllBackups(s);
               s.tab(Hb).backup = true;
               s.tab(H5).convert[0] = {true, false, false};
           })
        << QStringList{"Clean.5xe"};
    QTest::newRow("conversion: no family box ticked")
        << H5 << Setup([files](Selections &s, const Dir &d) {
               files(d);
               clearAllBackups(s);
               s.threeBackup = true; // not part of the conversion pass
               s.tab(H5).convert[0] = {true, true, false};
           })
        << QStringList{};
    QTest::newRow("edit: each box pairs with its own tab's modify group")
        << H5 << Setup([files](Selections &s, const Dir &d) {
               files(d);
               clearAllBackups(s);
               s.tab(H5).modify = {true, false, false};
               s.tab(Hb).backup = true;
               s.tab(Hb).modify = {false, true, false}; // the HD 500 tab's bundles are copied, not changed
           })
        << QStringList{"Band.h5b"};
    QTest::newRow("edit: several boxes, one copy")
        << H5 << Setup([files](Selections &s, const Dir &d) {
               files(d);
               s.tab(H5).modify = {true, true, false};
               s.tab(H5).editChecked[std::size_t(EditSlot::Mic1)] = true; // a change to copy for
               s.tab(H5).editPosition[std::size_t(EditSlot::Mic1)] = 5;
               s.tab(Hr).modify = {true, false, false};
           })
        << QStringList{"Band.h5b", "Lead.h5e"};
    QTest::newRow("translation: the ProX box with its translate box")
        << H5 << Setup([files](Selections &s, const Dir &d) {
               files(d);
               clearAllBackups(s);
               s.tab(H5).translate = true;
               s.tab(Px).backup = true;
               s.tab(Px).translate = true;
           })
        << QStringList{"Tone.h3e", "Tone4.h4e"};
    QTest::newRow("translation: the Pro box without its translate box")
        << Px << Setup([files](Selections &s, const Dir &d) {
               files(d);
               clearAllBackups(s);
               s.tab(Hr).backup = true;
               s.tab(Px).translate = true;
           })
        << QStringList{};
    QTest::newRow("translation: the HD 300 / 400 tab's boxes on a family tab")
        << Hb << Setup([files](Selections &s, const Dir &d) {
               files(d);
               clearAllBackups(s);
               s.tab(Hb).translate = true;
               s.threeBackup = true;
               s.threePatchH3e = true;
           })
        << QStringList{"Tone.h3e", "Tone4.h4e"};
    QTest::newRow("HD 300 / 400 tab: its own box")
        << Three << Setup([files](Selections &s, const Dir &d) {
               files(d);
               clearAllBackups(s);
               s.threeBackup = true;
               s.threePatchH4e = true;
           })
        << QStringList{"Clean.5xe", "Lead.h5e"};
    QTest::newRow("HD 300 / 400 tab: a family tab's boxes, nothing translated")
        << Three << Setup([files](Selections &s, const Dir &d) {
               files(d);
               clearAllBackups(s);
               s.tab(X5).backup = true;
               s.tab(X5).translate = true;
           })
        << QStringList{"Clean.5xe", "Lead.h5e"};
}

void TestRunSequence::backupPasses()
{
    QFETCH(DeviceVariant, tab);
    QFETCH(Setup, setup);
    QFETCH(QStringList, backups);
    Dir d;
    Selections s;
    setup(s, d);
    // The snapshot is taken after the setup and before the Run, since an edit or a conversion
    // would change or remove the files the copies are compared with.
    const QMap<QString, QByteArray> before = d.snapshot();
    const RunReport r = runOn(tab, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(d.backups(), backups);
    // The report must agree with the directory: copies on disk that are not reported fail here,
    // and so do reported ones that are missing.
    QCOMPARE(namesOf(r.backedUp), backups);
    for (const QString &name : backups)
        QCOMPARE(d.backup(name), before.value(name)); // the file as it was before the step
    // A Run without copies must not leave an empty backup directory behind.
    if (backups.isEmpty())
        QVERIFY(!d.has("backup"));
}

void TestRunSequence::backupHistory_data()
{
    // Each Run is an edit of Lead.h5e on the HD 500 tab writing that Mic position, or (kTranslate)
    // a Run of the HD 300 / 400 tab, which only reads it and copies it.
    QTest::addColumn<QList<int>>("runs");
    QTest::addColumn<QStringList>("backups");
    QTest::addColumn<QList<int>>("copyOf"); // for each copy: the Run before which the file held it

    QTest::newRow("one edit") << QList<int>{6} << QStringList{"Lead.h5e"} << QList<int>{0};
    QTest::newRow("two edits keep the original as ~1~")
        << QList<int>{6, 7} << QStringList{"Lead.h5e", "Lead.h5e.~1~"} << QList<int>{1, 0};
    QTest::newRow("a third gives ~2~") << QList<int>{6, 7, 8}
                                       << QStringList{"Lead.h5e", "Lead.h5e.~1~", "Lead.h5e.~2~"}
                                       << QList<int>{2, 0, 1};
    // The later Runs find the edit done: the file is up to date, and neither written nor copied.
    QTest::newRow("an edit done already makes no copy")
        << QList<int>{6, 6, 6} << QStringList{"Lead.h5e"} << QList<int>{0};
    QTest::newRow("a translation after an edit keeps the copy made before it")
        << QList<int>{6, kTranslate} << QStringList{"Lead.h5e", "Lead.h5e.~1~"} << QList<int>{1, 0};
    QTest::newRow("a translation's source copied again")
        << QList<int>{kTranslate, kTranslate} << QStringList{"Lead.h5e"} << QList<int>{0};
}

void TestRunSequence::backupHistory()
{
    QFETCH(QList<int>, runs);
    QFETCH(QStringList, backups);
    QFETCH(QList<int>, copyOf);
    Dir d;
    d.put("Lead.h5e", fx::presetWithoutEffects(H5, 81, false));
    QList<QByteArray> before;
    for (int run : runs) {
        before << d.get("Lead.h5e");
        Selections s;
        DeviceVariant tab = H5;
        if (run == kTranslate) {
            tab = Three;
            s.threePatchH3e = true;
        } else {
            s.tab(H5).modify[0] = true;
            s.tab(H5).editChecked[std::size_t(EditSlot::Mic1)] = true;
            s.tab(H5).editPosition[std::size_t(EditSlot::Mic1)] = run;
        }
        const RunReport r = runOn(tab, s, d);
        QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
        if (run != kTranslate && r.tally.upToDate > 0)
            QCOMPARE(r.backedUp, QStringList()); // nothing changed, nothing to copy
        else
            QVERIFY(r.backedUp.contains(d.file("backup/Lead.h5e"))); // made or kept: backed up
    }
    // (A second translation also copies the output the first one wrote.)
    QStringList names = d.backups().filter(QRegularExpression(QStringLiteral("^Lead\\.h5e")));
    names.sort();
    QCOMPARE(names, backups);
    for (qsizetype i = 0; i < backups.size(); ++i)
        QVERIFY2(d.backup(backups[i]) == before[copyOf[i]], qPrintable(backups[i]));
}

void TestRunSequence::numbersContinueAfterTheHighest()
{
    Dir d;
    // The backup directory is prepared as earlier Runs and a user might leave it: a plain copy, a
    // gap in the numbers, a suffix that is no number and another file's copy.
    QVERIFY(QDir(d.path()).mkdir("backup"));
    d.put("backup/Clean.hbb", "an older copy");
    d.put("backup/Clean.hbb.~1~", "the oldest");
    d.put("backup/Clean.hbb.~3~", "the third"); // ~2~ was removed by the user
    d.put("backup/Clean.hbb.~x~", "no number");
    d.put("backup/Other.hbb.~7~", "another file's");
    const QByteArray now = fx::familyFile(FileKind::Bundle, Hb, 31);
    d.put("Clean.hbb", now);
    Selections s;
    s.tab(Hr).convert[2] = {false, true, false}; // HD Desktop bundles on the HD Pro tab
    const RunReport r = runOn(Hr, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QStringList names = d.backups();
    names.sort();
    QCOMPARE(names, (QStringList{"Clean.hbb", "Clean.hbb.~1~", "Clean.hbb.~3~", "Clean.hbb.~4~", "Clean.hbb.~x~",
                                 "Other.hbb.~7~"}));
    QCOMPARE(d.backup("Clean.hbb"), now);
    // The highest number in use for Clean.hbb is 3, so the displaced plain copy gets 4. The free
    // ~2~ is not reused, ~x~ does not count, and the 7 belongs to Other.hbb.
    QCOMPARE(d.backup("Clean.hbb.~4~"), QByteArray("an older copy"));
    QCOMPARE(d.backup("Clean.hbb.~1~"), QByteArray("the oldest"));
    QCOMPARE(d.backup("Clean.hbb.~3~"), QByteArray("the third"));
    // Making room for the new copy must not stop the conversion that asked for it.
    QVERIFY(d.has("Clean.hrb"));
}

void TestRunSequence::dottedNamesKeepTheirWholeBase_data()
{
    QTest::addColumn<DeviceVariant>("tab");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("names");

    // Cutting at the first dot would turn both names into "Lead v1" and make the second file clash
    // with the first. Just the last suffix may be exchanged.
    QTest::newRow("conversion") << H5 << Setup([](Selections &s, const Dir &d) {
        d.put("Lead v1.2.5xe", fx::familyFile(FileKind::Preset, X5, 91));
        d.put("Lead v1.3.5xe", fx::familyFile(FileKind::Preset, X5, 92));
        d.put("Set.v2.5xb", fx::familyFile(FileKind::Bundle, X5, 93));
        s.tab(H5).convert[0] = {true, true, false};
    }) << QStringList{"Lead v1.2.h5e", "Lead v1.3.h5e", "Set.v2.h5b"};
    // A translation keeps its source, unlike a conversion, so the expected list has the .h3e and
    // .h4e files next to the new .5xe files.
    QTest::newRow("translation into a family model") << X5 << Setup([](Selections &s, const Dir &d) {
        d.put("Crunch.Fuzz.v2.h3e", fx::compactPreset(94));
        d.put("Crunch.Fuzz.v3.h4e", fx::compactPreset(95));
        s.tab(X5).translate = true;
    }) << QStringList{"Crunch.Fuzz.v2.5xe", "Crunch.Fuzz.v2.h3e", "Crunch.Fuzz.v3.5xe", "Crunch.Fuzz.v3.h4e"};
    // The output name is the whole base, then 00000, then the new suffix. "Lead v1.2" therefore
    // gives "Lead v1.200000.h3e", where the 2 still belongs to the base. With both boxes ticked
    // one source yields two files.
    QTest::newRow("translation into the HD 300 / 400") << Three << Setup([](Selections &s, const Dir &d) {
        d.put("Lead v1.2.h5e", fx::presetWithoutEffects(H5, 96, false));
        s.threePatchH3e = true;
        s.threePatchH4e = true;
    }) << QStringList{"Lead v1.2.h5e", "Lead v1.200000.h3e", "Lead v1.200000.h4e"};
}

void TestRunSequence::dottedNamesKeepTheirWholeBase()
{
    QFETCH(DeviceVariant, tab);
    QFETCH(Setup, setup);
    QFETCH(QStringList, names);
    Dir d;
    Selections s;
    setup(s, d);
    const RunReport r = runOn(tab, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QStringList found = d.names();
    found.sort();
    QCOMPARE(found, names);
}

void TestRunSequence::usersFileKeepsItsBackupWithinARun()
{
    Dir d;
    const QByteArray users = fx::familyFile(FileKind::Preset, H5, 41);
    d.put("Lead.h5e", users);
    // Translating this file produces Lead.h5e, the name of the user's own preset. A translation
    // overwrites such a file, where a conversion would report the name as taken, so the backup
    // matters here.
    d.put("Lead.h3e", fx::compactPreset(42));
    Selections s;
    s.tab(H5).translate = true;
    s.tab(H5).modify[0] = true;
    s.tab(H5).editChecked[std::size_t(EditSlot::Mic1)] = true;
    s.tab(H5).editPosition[std::size_t(EditSlot::Mic1)] = 6;
    // The same path is due for a copy twice in this Run, before the translation and before the
    // edit. The second pass must not push the user's version away from the plain name.
    const RunReport r = runOn(H5, s, d);
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    // The translation replaced the user's Lead.h5e and the edit pass changed the new file; the
    // backup still holds the user's own file, not the translation's intermediate result.
    QCOMPARE(d.backup("Lead.h5e"), users);
    QCOMPARE(std::uint8_t(d.get("Lead.h5e").at(4128)), std::uint8_t(6));
    QCOMPARE(std::uint8_t(d.get("Lead.h5e").at(0)), std::uint8_t('H')); // "H5EP" of the new-record image
}

void TestRunSequence::selectionsSurviveBetweenRuns()
{
    Dir d;
    d.put("a.hbe", fx::familyFile(FileKind::Preset, Hb, 51));
    // One state is shared by the three Runs below, since it is what carries the chosen values from
    // one to the next.
    RunState state;
    Selections s;
    s.tab(Hb).modify[0] = true;
    s.tab(X5).editChecked[std::size_t(EditSlot::Amp2)] = true;
    s.tab(X5).editPosition[std::size_t(EditSlot::Amp2)] = 28; // "Line 6 Epic": 106
    runTab(Hb, s, d.path(), state);
    // The value comes from the HD 500X tab although the HD Desktop tab was run, because edit
    // choices are collected from all tabs.
    QCOMPARE(state.edit.amp2, std::uint8_t(106));
    QCOMPARE(state.input, (InputSelection{1, 0, 0}));
    // A later Run without the box keeps the value, and does not write amp 2.
    s.tab(X5).editChecked[std::size_t(EditSlot::Amp2)] = false;
    QByteArray marked = d.get("a.hbe");
    // The first Run wrote 106 here. Setting 7 makes a later write visible, since the remembered
    // 106 would replace it.
    marked[339] = char(7);
    d.put("a.hbe", marked);
    runTab(Hr, s, d.path(), state);
    QCOMPARE(state.edit.amp2, std::uint8_t(106));
    // The inputs behave differently from the edit values: they are taken from the running tab each
    // time, even though no box is ticked on it. The second value goes from 0 to 4 with the change
    // of tab.
    QCOMPARE(state.input, (InputSelection{1, 4, 0})); // the HD Pro tab's defaults
    // Back on the HD Desktop tab a.hbe is edited again, now with the amp 2 box clear. Remembering
    // 106 in the state must not be enough to have it written.
    runTab(Hb, s, d.path(), state);
    QCOMPARE(std::uint8_t(d.get("a.hbe").at(339)), std::uint8_t(7));
}

void TestRunSequence::dryRunWritesNothingAndReportsTheSame_data()
{
    QTest::addColumn<DeviceVariant>("tab");
    QTest::addColumn<Setup>("setup");
    // The edit pass covers files that a dry run has not created, such as Clean.h5e and Set.h5b, so
    // their content must be carried forward in memory. Cut.h5e is too short and adds a failure
    // that must be predicted with the same reason.
    QTest::newRow("convert, translate, edit the results")
        << H5 << Setup([](Selections &s, const Dir &d) {
               d.put("Clean.5xe", fx::familyFile(FileKind::Preset, X5, 61));
               d.put("Set.hrb", fx::familyFile(FileKind::Bundle, Hr, 62));
               d.put("Taken.5xe", fx::familyFile(FileKind::Preset, X5, 63));
               d.put("Taken.hbe", fx::familyFile(FileKind::Preset, Hb, 64)); // second to claim Taken.h5e
               d.put("Lead.h3e", fx::compactPreset(65));
               d.put("Lead.h5e", fx::familyFile(FileKind::Preset, H5, 66));
               d.put("Cut.h5e", fx::familyFile(FileKind::Preset, H5, 67).left(100));
               s.tab(H5).convert[0] = {true, false, false};
               s.tab(H5).convert[1] = {true, false, false};
               s.tab(H5).convert[2] = {false, true, false};
               s.tab(H5).translate = true;
               s.tab(H5).modify = {true, true, false};
               s.tab(H5).editChecked[0] = true;
           });
    // Names meet in several ways here: Lead.h3e and Lead.h4e both produce Lead.h5e, and Solo
    // v1.2.h3e produces the file that the conversion has just made. The prediction must know about
    // earlier steps to report the same copies and writes.
    QTest::newRow("older copies, identical copies, outputs two sources claim, dotted names")
        << H5 << Setup([](Selections &s, const Dir &d) {
               QDir(d.path()).mkdir("backup");
               d.put("backup/Lead.h5e", "an older copy");
               const QByteArray keep = fx::familyFile(FileKind::Preset, H5, 72);
               d.put("Keep.h5e", keep);
               d.put("backup/Keep.h5e", keep);
               d.put("Lead.h5e", fx::familyFile(FileKind::Preset, H5, 73));
               d.put("Lead.h3e", fx::compactPreset(74));
               d.put("Lead.h4e", fx::compactPreset(75));
               d.put("Solo v1.2.5xe", fx::familyFile(FileKind::Preset, X5, 76));
               d.put("Solo v1.2.h3e", fx::compactPreset(77)); // its output is the converted file
               s.tab(H5).convert[0] = {true, false, false};
               s.tab(H5).translate = true;
               s.tab(H5).modify = {true, false, false};
               s.tab(H5).editChecked[0] = true;
           });
    QTest::newRow("HD 300 / 400 tab") << Three << Setup([](Selections &s, const Dir &d) {
        d.put("Lead.h5e", fx::presetWithoutEffects(H5, 68, true));
        // This is the very name the translation of Lead.h5e gives its output, so the row covers
        // replacing an existing file.
        d.put("Lead00000.h3e", fx::compactPreset(69));
        s.threePatchH3e = true;
    });
}

void TestRunSequence::dryRunWritesNothingAndReportsTheSame()
{
    QFETCH(DeviceVariant, tab);
    QFETCH(Setup, setup);
    Dir dry;
    Dir real;
    Selections s;
    setup(s, dry);
    Selections unused;
    // The setup is called a second time to fill an equal directory. It ticks the same boxes again,
    // so the second Selections is not needed and both Runs use the first.
    setup(unused, real);

    const QMap<QString, QByteArray> before = dry.snapshot();
    const RunReport predicted = runOn(tab, s, dry, true);
    // Names and contents are compared with the state before, so a copy or an output left behind by
    // the dry run fails here.
    QCOMPARE(dry.snapshot(), before);
    QVERIFY(predicted.dryRun);

    const RunReport done = runOn(tab, s, real);
    // The two directories have different paths, so those of the real Run are rewritten to the dry
    // one before comparing. The list is taken by value, which leaves the report itself unchanged.
    auto rebase = [&](QStringList paths) {
        for (QString &p : paths)
            p.replace(real.path(), dry.path());
        return paths;
    };
    QCOMPARE(predicted.written, rebase(done.written));
    QCOMPARE(predicted.backedUp, rebase(done.backedUp));
    QCOMPARE(predicted.renamed.size(), done.renamed.size());
    QCOMPARE(predicted.failures.size(), done.failures.size());
    for (qsizetype i = 0; i < done.failures.size(); ++i) {
        QCOMPARE(predicted.failures[i].path, rebase({done.failures[i].path}).first());
        // Reasons are converted as well, because their text may mention a path in the directory.
        QCOMPARE(predicted.failures[i].reason, rebase({done.failures[i].reason}).first());
    }
    QCOMPARE(predicted.tally.translated.value_or(0), done.tally.translated.value_or(0));
    QCOMPARE(predicted.outcomes.size(), done.outcomes.size());
    QVERIFY(predicted.statusText.startsWith(QLatin1String("Dry run: ")) ||
            predicted.statusText == done.statusText); // "Nothing to do" is the same in both
    QCOMPARE(predicted.tally.converted.value_or(0), done.tally.converted.value_or(0));
    QCOMPARE(predicted.tally.edited.value_or(0), done.tally.edited.value_or(0));
}

void TestRunSequence::dryRunPredictsBackupFailure()
{
    Dir d;
    // A file occupies the name of the backup directory. A dry run creates nothing, so it must find
    // this out by looking and not by a failed attempt.
    d.put("backup", "not a directory");
    d.put("Clean.h5e", fx::familyFile(FileKind::Preset, H5, 71));
    Selections s;
    // Source 0 on the HD 500X tab is the HD 500, which makes Clean.h5e the file to convert.
    s.tab(X5).convert[0][0] = true;
    const RunReport r = runOn(X5, s, d, true);
    QCOMPARE(r.failures.size(), 1);
    QVERIFY(r.failures.first().reason.startsWith("backup failed"));
    // A file whose backup would fail is not converted, so the prediction must not list its output
    // as written.
    QVERIFY(r.written.isEmpty());
    QVERIFY(d.has("Clean.h5e"));
}

QTEST_GUILESS_MAIN(TestRunSequence)
#include "tst_runSequence.moc"
