// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of Run can be taken back: after a Run and its undo the directory (outside backup/ and
// the journal) is byte for byte what it was, names included; undoing the undo gives the Run's
// result again; a file changed after the Run is left and reported; a damaged journal is refused.

#include "fixtures.h"
#include "forms/tabPlan.h"
#include "run/undo.h"

#include <QFile>
#include <QtTest>
#include <functional>

using namespace pm;
using fx::Dir;
using fx::H5;
using fx::Hb;
using fx::Hr;
using fx::Px;
using fx::X5;

namespace {

// The tests build a scratch directory, switch on actions in Selections, call runTab and then
// undoRun, and compare what the directory holds at each stage. roundTrip takes its cases as
// functions that fill the test's own Dir and Selections, because neither exists yet when the data
// rows are made. The other tests cover the limits of undo: a result edited later, a journal that
// cannot be read, and no journal at all. The journal number in the RunReport links a Run to its
// undo.
constexpr DeviceVariant Three = DeviceVariant::Hd300;
using Setup = std::function<void(Selections &, const Dir &)>;

// The user's files: everything but backup/ (which undo never touches) and the journal.
QMap<QString, QByteArray> userFiles(const Dir &d)
{
    QMap<QString, QByteArray> files = d.snapshot();
    // Both the folder's own entry and the paths below it go; a user file named "backup2" would
    // stay.
    files.removeIf([](const auto &it) { return it.key() == "backup" || it.key().startsWith("backup/"); });
    return files;
}

void noBackups(Selections &s)
{
    for (FamilyTabSelections &t : s.tabs)
        t.backup = false;
    s.threeBackup = false;
}

void editSlots(FamilyTabSelections &t)
{
    // Slot 0 gets position 3, slot 1 gets 4 and so on, so no two slots carry the same value.
    for (std::size_t slot = 0; slot < t.editChecked.size(); ++slot) {
        t.editChecked[slot] = true;
        t.editPosition[slot] = int(3 + slot);
    }
    t.inputsChecked = true;
    t.source1Position = 1;
    t.source2Position = 2;
    t.impedancePosition = 3;
}

} // namespace

class TestUndo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void fileChangedInTwoStepsIsOneEntry();
    void changedSinceIsLeft();
    void damagedJournalIsRefused();
    void nothingToUndo();
};

void TestUndo::roundTrip_data()
{
    QTest::addColumn<DeviceVariant>("tab");
    QTest::addColumn<Setup>("setup");

    const std::array<DeviceVariant, 5> family{H5, X5, Hb, Hr, Px};
    for (DeviceVariant source : family) {
        const DeviceVariant target = source == H5 ? Hr : H5;
        for (bool backups : {true, false}) {
            QTest::addRow("convert from %s%s", variantInfo(source).shortName, backups ? "" : ", no backups")
                << target << Setup([=](Selections &s, const Dir &d) {
                       const auto order = sourceOrder(target);
                       for (std::size_t i = 0; i < order.size(); ++i)
                           if (order[i] == source)
                               s.tab(target).convert[i] = {true, true, true};
                       if (!backups)
                           noBackups(s);
                       d.put("Lead v1.2" + extension(source, FileKind::Preset),
                             fx::familyFile(FileKind::Preset, source, 1));
                       d.put("Set" + extension(source, FileKind::Setlist), fx::familyFile(FileKind::Setlist, source, 2));
                       d.put("Short" + extension(source, FileKind::Preset), QByteArray(100, 'x')); // fails
                   });
        }
    }
    QTest::newRow("edit every field, then amps to pre-amps") << Hb << Setup([](Selections &s, const Dir &d) {
        s.tab(Hb).modify = {true, true, true};
        editSlots(s.tab(Hb));
        s.tab(Hb).ampToPre = true;
        d.put("A.hbe", fx::familyFile(FileKind::Preset, Hb, 3));
        d.put("B.hbb", fx::familyFile(FileKind::Bundle, Hb, 4));
        d.put("C.hbs", fx::familyFile(FileKind::Setlist, Hb, 5));
    });
    QTest::newRow("convert, then edit the converted files") << H5 << Setup([](Selections &s, const Dir &d) {
        s.tab(H5).convert[0][0] = true;
        s.tab(H5).modify[0] = true;
        s.tab(H5).preToAmp = true;
        noBackups(s);
        d.put("X.5xe", fx::familyFile(FileKind::Preset, X5, 6));
        d.put("Own.h5e", fx::familyFile(FileKind::Preset, H5, 7));
    });
    // An earlier Run was stopped between placing Lead.h5e and removing Lead.5xe: this Run only
    // removes the old name, and undo must give back both names as they were.
    QTest::newRow("convert onto its exact conversion") << H5 << Setup([](Selections &s, const Dir &d) {
        s.tab(H5).convert[0][0] = true;
        const QByteArray old = fx::familyFile(FileKind::Preset, X5, 13);
        d.put("Lead.5xe", old);
        d.put("Lead.h5e", fx::withIdentity(old, FileKind::Preset, H5));
    });
    QTest::newRow("translate into the family, one output replaced") << Px << Setup([](Selections &s, const Dir &d) {
        s.tab(Px).translate = true;
        d.put("A.h3e", fx::compactPreset(8));
        d.put("B.h4e", fx::compactPreset(9));
        d.put("A.pxe", fx::familyFile(FileKind::Preset, Px, 10)); // the user's, replaced
    });
    QTest::newRow("translate into the HD 300 and 400") << Three << Setup([](Selections &s, const Dir &d) {
        s.threePatchH3e = true;
        s.threePatchH4e = true;
        d.put("Lead.h5e", fx::presetWithoutEffects(H5, 11, true));
        d.put("Lead00000.h3e", fx::compactPreset(12)); // the user's, replaced
    });
}

void TestUndo::roundTrip()
{
    QFETCH(DeviceVariant, tab);
    QFETCH(Setup, setup);
    Dir d;
    Selections s;
    // The setup writes the user's files, so it must come before the first snapshot.
    setup(s, d);
    const QMap<QString, QByteArray> before = userFiles(d);

    RunState state;
    const RunReport run = runTab(tab, s, d.path(), state);
    const QMap<QString, QByteArray> after = userFiles(d);
    // Without this check a Run that did nothing would let every later comparison pass.
    QVERIFY(after != before);
    QVERIFY(run.journalNumber > 0);

    // Default options pick the Run just made, as the undoneRun check confirms.
    const UndoReport undo = undoRun(d.path(), {});
    QVERIFY2(undo.report.ok(), qPrintable(undo.report.statusText));
    QCOMPARE(undo.undoneRun, run.journalNumber);
    QVERIFY(undo.report.statusText.startsWith(QLatin1String("Undone: ")));
    QCOMPARE(userFiles(d), before);

    // The undo is a Run of its own: undoing it gives the Run's result back.
    const UndoReport redo = undoRun(d.path(), UndoOptions{false, undo.report.journalNumber, {}});
    // The undo is addressed by its own journal number here, not left to the default choice.
    QVERIFY2(redo.report.ok(), qPrintable(redo.report.statusText));
    QCOMPARE(userFiles(d), after);

    // The Run is in place again and can be undone again; the undo it took back is marked undone.
    const QList<HistoryEntry> h = history(d.path());
    // The history lists the newest entry first: redo at 0, undo at 1, the original Run last.
    QCOMPARE(h.size(), 3);
    QCOMPARE(h.last().number, run.journalNumber);
    QVERIFY(!h.last().undone);
    QVERIFY(h.at(1).undone && h.at(1).undoes == run.journalNumber);
    QVERIFY(undoRun(d.path(), {}).report.ok());
    QCOMPARE(userFiles(d), before);
}

// A file the Run converted and then edited under its new name is one file of the Run: its history
// line counts it once, and undo lists it once, under the name the Run left and with the name it
// gets back.
void TestUndo::fileChangedInTwoStepsIsOneEntry()
{
    Dir d;
    d.put("Ambient Pad.5xe", fx::familyFile(FileKind::Preset, X5, 1));
    d.put("B.5xe", fx::familyFile(FileKind::Preset, X5, 2));
    d.put("Own.h5e", fx::familyFile(FileKind::Preset, H5, 3));
    Selections s;
    s.tab(H5).convert[0][0] = true;
    s.tab(H5).modify[0] = true;
    s.tab(H5).editChecked[std::size_t(EditSlot::Mic1)] = true;
    s.tab(H5).editPosition[std::size_t(EditSlot::Mic1)] = 5;
    RunState state;
    const RunReport run = runTab(H5, s, d.path(), state);
    QVERIFY2(run.ok(), qPrintable(run.statusText));
    QCOMPARE(run.journal.size(), 5); // two entries for each converted file, one for Own.h5e
    const QList<HistoryEntry> h = history(d.path());
    QCOMPARE(h.size(), 1);
    QVERIFY2(h.first().summary.contains(QLatin1String("3 files")), qPrintable(h.first().summary));

    UndoOptions dry;
    dry.dryRun = true;
    const UndoReport preview = undoRun(d.path(), dry);
    QVERIFY2(preview.report.ok(), qPrintable(preview.report.statusText));
    QCOMPARE(preview.report.statusText, QStringLiteral("Dry run: 3 files put back, 0 files removed."));
    QStringList items;
    for (const journal::UndoItem &item : preview.items)
        items << item.name + QStringLiteral(" -> ") + (item.backAs.isEmpty() ? item.name : item.backAs);
    items.sort();
    QCOMPARE(items, (QStringList{"Ambient Pad.h5e -> Ambient Pad.5xe", "B.h5e -> B.5xe", "Own.h5e -> Own.h5e"}));
    for (const journal::UndoItem &item : preview.items)
        QCOMPARE(int(item.outcome), int(journal::UndoOutcome::PutBack));

    const UndoReport undo = undoRun(d.path(), {});
    QCOMPARE(undo.report.statusText, QStringLiteral("Undone: 3 files put back, 0 files removed."));
    QVERIFY(d.has("Ambient Pad.5xe") && !d.has("Ambient Pad.h5e"));
    QVERIFY2(history(d.path()).first().summary.contains(QLatin1String("3 files")),
             qPrintable(history(d.path()).first().summary));
}

void TestUndo::changedSinceIsLeft()
{
    Dir d;
    d.put("A.5xe", fx::familyFile(FileKind::Preset, X5, 1));
    d.put("B.5xe", fx::familyFile(FileKind::Preset, X5, 2));
    Selections s;
    s.tab(H5).convert[0][0] = true;
    RunState state;
    runTab(H5, s, d.path(), state);
    // This is a well-formed H5 preset, so undo must notice the changed content and not merely a
    // broken file.
    const QByteArray mine = fx::familyFile(FileKind::Preset, H5, 99);
    d.put("B.h5e", mine); // saved by the user after the Run

    const UndoReport undo = undoRun(d.path(), {});
    // Putting A.5xe back also takes A.h5e away, yet that is not counted as a removed file.
    QCOMPARE(undo.report.statusText, QStringLiteral("Undone: 1 file put back, 0 files removed."));
    QCOMPARE(undo.report.failures.size(), 1);
    QCOMPARE(undo.report.failures.first().path, d.file("B.h5e"));
    QCOMPARE(undo.report.failures.first().reason, QStringLiteral("changed since the Run, left as it is"));
    QVERIFY(d.has("A.5xe") && !d.has("A.h5e"));
    QCOMPARE(d.get("B.h5e"), mine);
    // The source of a changed result is not restored either, so B stays wholly as the user left
    // it.
    QVERIFY(!d.has("B.5xe"));
}

void TestUndo::damagedJournalIsRefused()
{
    Dir d;
    d.put("A.5xe", fx::familyFile(FileKind::Preset, X5, 1));
    Selections s;
    s.tab(H5).convert[0][0] = true;
    RunState state;
    const RunReport run = runTab(H5, s, d.path(), state);
    const QString journalPath = journal::runsDirectory(d.path()) + "/" + journal::fileNameOf(run.journalNumber);
    QFile f(journalPath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text is valid JSON with a format name, so the refusal comes from the version number.
    f.write("{\"format\": \"patchmorph-run\", \"version\": 9}");
    // Closing flushes the buffered text to disk before undoRun reads the journal.
    f.close();
    // The full snapshot is used, not userFiles(), so a refused undo may not touch backup/ either.
    const QMap<QString, QByteArray> before = d.snapshot();
    const UndoReport undo = undoRun(d.path(), {});
    QVERIFY(!undo.report.ok());
    QVERIFY2(undo.report.statusText.contains("journal version 9 is not known"), qPrintable(undo.report.statusText));
    QCOMPARE(d.snapshot(), before);
}

void TestUndo::nothingToUndo()
{
    Dir d;
    const UndoReport undo = undoRun(d.path(), {});
    QCOMPARE(undo.report.statusText, QStringLiteral("no Run to undo in %1").arg(d.path()));
    QVERIFY(!undo.report.ok());
    // A dry run and a Run that changes nothing leave no journal.
    d.put("A.5xe", fx::familyFile(FileKind::Preset, X5, 1));
    Selections s;
    s.tab(H5).convert[0][0] = true;
    RunState state;
    // The final true asks for the dry run; the convert flag is still set, so there would be work
    // to do.
    QCOMPARE(runTab(H5, s, d.path(), state, {}, true).journalNumber, 0);
    s.tab(H5).convert[0][0] = false;
    QCOMPARE(runTab(H5, s, d.path(), state).journalNumber, 0);
    // Not even the journal's directory may be left behind by the two calls.
    QVERIFY(!QFileInfo::exists(journal::runsDirectory(d.path())));
}

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
