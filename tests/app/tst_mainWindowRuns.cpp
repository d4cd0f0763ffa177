// SPDX-License-Identifier: GPL-3.0-or-later
// The window end to end through the core: boxes ticked by object name, Run pressed, and the
// status label and the files in a temporary directory checked afterwards.

#include "app/hd300TabTable.h"
#include "app/mainWindow.h"
#include "app_support.h"
#include "translate/missingEffects.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace apptest;

namespace {

using Bytes = QList<QPair<int, int>>; // offset, expected byte

// Status labels may hold rich text, links included (failureNoteAndList activates one), so the
// markup is dropped by way of a QTextDocument and the tests compare only what a reader sees.
QString plainText(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// A 200-byte HD 300/400 preset: magic, name, amp on, amp 29 as a full amp, no cab.
QByteArray compactPreset(const QByteArray &name)
{
    // Bytes not set below stay zero. `name` may have at most 16 bytes: leftJustified pads but does
    // not cut, so a longer one would make replace() grow the array past 200. "My Tone" becomes
    // seven letters and nine spaces at offsets 40 to 55.
    QByteArray bytes(200, '\0');
    bytes.replace(0, 4, "H3EP");
    bytes.replace(40, 16, name.leftJustified(16, ' '));
    bytes[57] = char(0x80);
    bytes[59] = 29;
    bytes[61] = 18;
    bytes[77] = 0;
    return bytes;
}

// Every file under `root`, hidden ones included, by relative path.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Maps relative path to content, so two snapshots compare equal only if no file was added,
    // removed, renamed or rewritten. The Hidden flag is also what lets the iterator go into
    // directories such as .patchmorph. Directories themselves are not recorded, so an empty new
    // one has to be checked for separately.
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return files;
}

// Turns the model word of a data row into a file identity. A word not listed here gives kHd500,
// which is what the rows that say "500" count on; a misspelt model would therefore become an HD
// 500 without any error.
Identity identity(const QString &key)
{
    if (key == QLatin1String("500X"))
        return kHd500X;
    if (key == QLatin1String("Desktop"))
        return kDesktop;
    if (key == QLatin1String("Pro"))
        return kPro;
    return kHd500;
}

} // namespace

// Drives a real window the way a user would, with a fresh window and temporary directory for every
// test function and data row. A test writes its files, points the window at the directory with
// browseTo(), sets boxes with tick() and choose(), presses a button through run(), and then
// compares labels, lists and file bytes. Widgets are found by object name, so renaming one in the
// window breaks these tests. A QVERIFY that fails inside a helper records the failure but returns
// only from that helper; the calling test goes on.
class TestMainWindowRuns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void conversion_data();
    void conversion();
    void editWithChoicesFromTwoTabs();
    void translationIntoFamily();
    void translationIntoHd300();
    void translationIntoHd300WithChangedBoxes();
    void boxesStartAtTheirTableRows();
    void failureNoteAndList_data();
    void failureNoteAndList();
    void directoryThatCannotBeWorkedIn_data();
    void directoryThatCannotBeWorkedIn();
    void previewWritesNothing_data();
    void previewWritesNothing();
    void nameThatIsNotUtf8();
    void undoEnabledWithARunToUndo();
    void undoDialogThenUndo();
    void undoCancelledChangesNothing();
    void previewAndUndoShowTheTone();
    void previewOfATranslationShowsItsAccount();

private:
    void tick(const QString &name);
    void choose(const QString &combo, int position);
    void run(const QString &button);
    void browseTo(const QString &path);
    QString statusOf(const QString &label) const;
    // File > Undo Last Run... by its key, up to its dialog.
    void openUndoDialog(QDialog *&dialog);
    // Looked up afresh at every use, so no test keeps a pointer into a window that cleanup()
    // destroys.
    QAction *undoAction() const;
    static QString compare(const QString &path, const Bytes &bytes);

    // Both are made by init() and released by cleanup(), and are null between tests.
    std::unique_ptr<pm::MainWindow> w;
    std::unique_ptr<QTemporaryDir> dir;
};

// QtTest calls this before each test function and once more for each data row, so ticked boxes and
// written files never carry over. The window has to be exposed before the simulated clicks and the
// isVisible() checks mean anything.
void TestMainWindowRuns::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    w = std::make_unique<pm::MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

// The window goes first, so it is never alive without the directory it was pointed at. Resetting
// the QTemporaryDir then deletes the directory with its contents.
void TestMainWindowRuns::cleanup()
{
    w.reset();
    dir.reset();
}

// Clicks the box, so one that is already ticked is cleared; the tests use this for the Backup
// boxes. The tab that holds the box is brought forward and the nearest scroll area is scrolled to
// it first, because a mouse click only works on a widget that is shown.
void TestMainWindowRuns::tick(const QString &name)
{
    auto *box = child<QCheckBox>(w.get(), name);
    QVERIFY2(box, qPrintable(name));
    auto *tabs = child<QTabWidget>(w.get(), QStringLiteral("tabWidget"));
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(box))
            tabs->setCurrentIndex(i);
    }
    for (QWidget *p = box->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            area->ensureWidgetVisible(box);
            break;
        }
    }
    const bool before = box->isChecked();
    // Clicks near the left edge, on the indicator. The default point is the widget's centre, which
    // can lie beyond the label's text, where a check box ignores clicks, when a layout stretches
    // the box.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    // Catches a click that had no effect, for example on a disabled box; without it the test would
    // go on with the wrong options.
    QVERIFY2(box->isChecked() != before, qPrintable(name));
}

// `position` is the zero-based row of the list, not the byte that ends up in a file: row 29 of the
// amp list is written as 91. The list must be enabled already, so the editing tests tick the box
// that belongs to it first.
void TestMainWindowRuns::choose(const QString &combo, int position)
{
    auto *box = child<QComboBox>(w.get(), combo);
    QVERIFY2(box && box->isEnabled(), qPrintable(combo));
    box->setCurrentIndex(position);
}

// Presses a Run or Preview button and returns once the work has finished, since both count as a
// run in progress.
void TestMainWindowRuns::run(const QString &button)
{
    auto *b = child<QAbstractButton>(w.get(), button);
    QVERIFY2(b, qPrintable(button));
    auto *tabs = child<QTabWidget>(w.get(), QStringLiteral("tabWidget"));
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(b))
            tabs->setCurrentIndex(i);
    }
    QTest::mouseClick(b, Qt::LeftButton);
    // The run must have started by the time the click returns. Without this check the wait below
    // would pass at once for a button that did nothing. It also means that run() cannot be used
    // where the window refuses to start.
    QVERIFY(w->runInProgress());
    QTRY_VERIFY_WITH_TIMEOUT(!w->runInProgress(), 60000);
}

// Replaces the window's directory chooser by one that answers with `path` at once, so no dialog
// opens and blocks the test. The path is captured by value because the function stays installed
// after this call returns. Tab 0 is left as the current one.
void TestMainWindowRuns::browseTo(const QString &path)
{
    w->directoryChooser = [path](QWidget *, const QString &, const QString &) { return path; };
    auto *browse = child<QAbstractButton>(w.get(), QStringLiteral("fiveBtnBrowse"));
    child<QTabWidget>(w.get(), QStringLiteral("tabWidget"))->setCurrentIndex(0);
    QTest::mouseClick(browse, Qt::LeftButton);
}

// A missing label gives a text that no expected status equals, so the comparison fails with a
// readable message instead of a null dereference.
QString TestMainWindowRuns::statusOf(const QString &label) const
{
    auto *l = child<QLabel>(w.get(), label);
    return l ? plainText(l->text()) : QStringLiteral("<no label>");
}

// Empty when every listed byte of the file matches; otherwise what differs.
QString TestMainWindowRuns::compare(const QString &path, const Bytes &bytes)
{
    // An empty file counts as unreadable, so a missing result cannot pass for one without
    // differences.
    const QByteArray data = readFile(path);
    if (data.isEmpty())
        return QStringLiteral("cannot read ") + path;
    QStringList diffs;
    for (const auto &[offset, value] : bytes) {
        // The size is tested first, so an offset past the end is reported with -1 and never read.
        // The cast to quint8 matters where char is signed: byte 0x80 would otherwise compare as
        // -128. A wrong amp reads, for example, "83: 11 instead of 91".
        if (offset >= data.size() || quint8(data[offset]) != value)
            diffs << QStringLiteral("%1: %2 instead of %3")
                         .arg(offset)
                         .arg(offset < data.size() ? int(quint8(data[offset])) : -1)
                         .arg(value);
    }
    return diffs.join(QStringLiteral(", "));
}

void TestMainWindowRuns::conversion_data()
{
    // "browse" goes through the chooser, "type" enters the path in the HD Pro tab's field, and any
    // other word makes the directory the process's working directory and leaves the window's field
    // alone.
    QTest::addColumn<QString>("how");         // how the directory is chosen
    QTest::addColumn<QString>("source");      // file name
    QTest::addColumn<QString>("model");       // model the file belongs to
    QTest::addColumn<QStringList>("ticks");   // boxes clicked (a ticked box is cleared)
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("result");      // new file name
    // Offsets count from the start of the new file. In the setlist row, 67 and 4190 lie 4123 bytes
    // apart, just as setlistRecord(63) + 11 and + 4134 do, so the same two fields are checked in
    // the first record and in the last of the 64.
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<bool>("backup");

    QTest::newRow("HD 500X preset on the HD 500 tab")
        << "browse" << "Clean.5xe" << "500X" << QStringList{"fiveChkbxPatch5xe"} << "fiveBtnRun" << "fiveLbAfterRun"
        << "Done: 1 file patched and renamed. Backup created." << "Clean.h5e"
        << Bytes{{11, 39}, {12, 2}, {13, 33}, {19, 2}, {20, 1}, {21, 48}} << true;
    // Own Backup box cleared, but the other tabs' boxes still make the copy, and the label says so;
    // Mic (2) becomes the Pro family's 12.
    QTest::newRow("HD Desktop setlist on the HD Pro tab, typed")
        << "type" << "List.hbs" << "Desktop" << QStringList{"proChkbxPatchHbs", "proChkbxBackup"} << "proBtnRun"
        << "proLbAfterRun" << "Done: 1 file patched and renamed. Backup created." << "List.hrs"
        << Bytes{{11, 4}, {12, 0}, {13, 2}, {23, 41}, {67, 41}, {75, 4}, {76, 0}, {77, 2}, {4190, 12}, {4191, 0},
                 {setlistRecord(63) + 11, 41}, {setlistRecord(63) + 4134, 12}}
        << true;
    // The name has two dots on purpose: only the last suffix may change, so "Lead.Solo.hre" has to
    // become "Lead.Solo.hbe".
    QTest::newRow("HD Pro preset in the working directory, nothing chosen")
        << "none" << "Lead.Solo.hre" << "Pro" << QStringList{"desktopChkbxPatchHre"} << "desktopBtnRun"
        << "desktopLbAfterRun" << "Done: 1 file patched and renamed. Backup created." << "Lead.Solo.hbe"
        << Bytes{{11, 40}, {12, 2}, {13, 33}, {19, 3}, {20, 1}, {21, 1}} << true;
}

void TestMainWindowRuns::conversion()
{
    QFETCH(QString, how);
    QFETCH(QString, source);
    QFETCH(QString, model);
    QFETCH(QStringList, ticks);
    QFETCH(QString, button);
    QFETCH(QString, label);
    QFETCH(QString, status);
    QFETCH(QString, result);
    QFETCH(Bytes, bytes);
    QFETCH(bool, backup);

    // The last letter of the file name selects the kind of file that familyFile() builds, 'e' for
    // a preset and 's' for a setlist in these rows. A new row must therefore use a suffix whose
    // last letter names its kind.
    const char kind = source.back().toLatin1();
    const QByteArray original = familyFile(kind, identity(model), 2, 0);
    QVERIFY(writeFile(dir->filePath(source), original));
    // Files of the same model but of kinds not ticked stay as they are.
    const QString stem = source.right(3).left(2);
    // The bystander keeps the model's two letters and changes the kind: "Clean.5xe" gets
    // "Other.5xb" beside it, and "List.hbs" gets "Other.hbe".
    const QString otherKind = dir->filePath(QStringLiteral("Other.") + stem + (kind == 'e' ? 'b' : 'e'));
    const QByteArray otherBytes = familyFile(kind == 'e' ? 'b' : 'e', identity(model));
    QVERIFY(writeFile(otherKind, otherBytes));

    // The working directory belongs to the whole process and is remembered here, so that the
    // "none" row does not affect later tests.
    const QString cwd = QDir::currentPath();
    if (how == QLatin1String("browse")) {
        browseTo(dir->path());
    } else if (how == QLatin1String("type")) {
        auto *field = child<QLineEdit>(w.get(), QStringLiteral("proLeDirectoryChoser"));
        // Tab 3 is the HD Pro tab. It has to be in front before its field can take the focus and
        // the keys.
        child<QTabWidget>(w.get(), QStringLiteral("tabWidget"))->setCurrentIndex(3);
        field->setFocus();
        // Selects whatever the field already holds, so the typed path replaces it instead of being
        // added to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, dir->path());
    } else {
        QVERIFY(QDir::setCurrent(dir->path()));
    }
    for (const QString &name : ticks)
        tick(name);
    run(button);
    // Put back before the first comparison, because a failing QCOMPARE leaves the function at once
    // and cleanup() then deletes the directory that would still be the current one.
    QDir::setCurrent(cwd);

    QCOMPARE(statusOf(label), status);
    QVERIFY2(!QFile::exists(dir->filePath(source)), "the old name is gone");
    QVERIFY(QFile::exists(dir->filePath(result)));
    const QString diff = compare(dir->filePath(result), bytes);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // A conversion changes bytes in place and must not lengthen or shorten the file.
    QCOMPARE(readFile(dir->filePath(result)).size(), original.size());
    QCOMPARE(readFile(otherKind), otherBytes);
    // The copy keeps the old name and the old bytes, although the file itself was renamed.
    if (backup)
        QCOMPARE(readFile(dir->filePath(QStringLiteral("backup/") + source)), original);
}

void TestMainWindowRuns::editWithChoicesFromTwoTabs()
{
    const QByteArray preset = familyFile('e', kHd500);
    for (const char *name : {"A.h5e", "B.h5e"})
        QVERIFY(writeFile(dir->filePath(QString::fromLatin1(name)), preset));
    // Only the box for .h5e presets is ticked further down, so this bundle in the same directory
    // must come through byte for byte.
    const QByteArray bundle = familyFile('b', kHd500);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("Set.h5b")), bundle));
    browseTo(dir->path());

    // "1. Amp" on the HD 500 tab ("Treadplate") and on the HD Pro tab ("Flip Top"): the later tab
    // decides. "2. Cab" only on the HD 500X tab ("4x12 XXL V-30").
    tick(QStringLiteral("fiveChkbxEditFirstAmp"));
    // Row 21 is the choice that must lose. If the earlier tab won, byte 83 would not be 91, the
    // value that row 29 of the HD Pro tab gives.
    choose(QStringLiteral("fiveCbFirstAmp"), 21);
    tick(QStringLiteral("proChkbxEditFirstAmp"));
    choose(QStringLiteral("proCbFirstAmp"), 29);
    tick(QStringLiteral("fiveXChkbxEditSecondCab"));
    choose(QStringLiteral("fiveXCbSecondCab"), 10);
    tick(QStringLiteral("fiveChkbxModifyH5e"));
    run(QStringLiteral("fiveBtnRun"));

    QCOMPARE(statusOf(QStringLiteral("fiveLbAfterRun")), QStringLiteral("Done: 2 files edited. Backup created."));
    for (const char *name : {"A.h5e", "B.h5e"}) {
        const QString path = dir->filePath(QString::fromLatin1(name));
        // Byte 83 is the first amp. Bytes 851 and 859 belong to the second cab and lie 256 past
        // 595 and 603, the pair that translationIntoFamily checks for the first cab.
        const QString diff = compare(path, {{83, 91}, {851, 11}, {859, 1}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(readFile(dir->filePath(QStringLiteral("backup/") + QString::fromLatin1(name))), preset);
        // Nothing but the chosen fields changes.
        QByteArray expected = preset;
        expected[83] = char(91);
        expected[851] = char(11);
        expected[859] = char(1);
        // Choosing an amp also switches it on, and byte 88 is that switch. If the preset has it at
        // 0, it is expected to become 1; any other value is expected to stay.
        if (preset[88] == 0)
            expected[88] = char(1);
        QCOMPARE(readFile(path), expected);
    }
    QCOMPARE(readFile(dir->filePath(QStringLiteral("Set.h5b"))), bundle);
}

void TestMainWindowRuns::translationIntoFamily()
{
    // Carries amp 29 at offset 59 and cab 18 at offset 61, the two values whose translation is
    // checked below.
    const QByteArray source = compactPreset("My Tone");
    QVERIFY(writeFile(dir->filePath(QStringLiteral("Lead.h3e")), source));
    browseTo(dir->path());
    tick(QStringLiteral("desktopChkbxPatchH3e"));
    run(QStringLiteral("desktopBtnRun"));

    QCOMPARE(statusOf(QStringLiteral("desktopLbAfterRun")),
             QStringLiteral("Done: 1 file translated. Backup created."));
    const QByteArray out = readFile(dir->filePath(QStringLiteral("Lead.hbe")));
    QCOMPARE(out.size(), kPresetSize);
    QCOMPARE(out.left(4), QByteArray("H5EP"));
    // The name stays at offset 40 but its field is twice as wide here, so the 16 bytes of the
    // source must be padded with spaces to 32.
    QCOMPARE(out.mid(40, 32), QByteArray("My Tone").leftJustified(32, ' '));
    // Amp 29 as a full amp is "Flip Top" (91), switched on; cab 18 means no cab.
    const QString diff = compare(dir->filePath(QStringLiteral("Lead.hbe")), {{83, 91}, {88, 1}, {603, 0}, {595, 0}});
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(readFile(dir->filePath(QStringLiteral("Lead.h3e"))), source); // the source stays
}

void TestMainWindowRuns::translationIntoHd300()
{
    QVERIFY(writeFile(dir->filePath(QStringLiteral("Clean.h5e")), familyFile('e', kHd500)));
    // The tab's title names the HD Pro(X): HD ProX presets are among its sources.
    QVERIFY(writeFile(dir->filePath(QStringLiteral("Other.pxe")), familyFile('e', kPro)));
    browseTo(dir->path());
    tick(QStringLiteral("threeChkbxPatchH3e"));
    run(QStringLiteral("threeBtnRun"));

    QCOMPARE(statusOf(QStringLiteral("threeLbAfterRun")), QStringLiteral("Done: 2 files translated. Backup created."));
    // New names carry digits between the stem and the suffix, as in "Big00000.h3e", so the results
    // are looked up by pattern and stem. The checks do not fix how many presets come from one
    // source.
    const QStringList written = QDir(dir->path()).entryList({QStringLiteral("*.h3e")}, QDir::Files);
    QVERIFY2(!written.filter(QStringLiteral("Clean")).isEmpty(), "no HD 300 preset written from the HD 500 preset");
    QVERIFY2(!written.filter(QStringLiteral("Other")).isEmpty(), "no HD 300 preset written from the HD ProX preset");
    for (const QString &name : written) {
        const QByteArray out = readFile(dir->filePath(name));
        QCOMPARE(out.size(), 200);
        QCOMPARE(out.left(4), QByteArray("H3EP"));
    }
    // Only the HD 300 box was ticked, so nothing may be written for the HD 400.
    QVERIFY(QDir(dir->path()).entryList({QStringLiteral("*.h4e")}, QDir::Files).isEmpty());
}

void TestMainWindowRuns::translationIntoHd300WithChangedBoxes()
{
    QByteArray rec = familyFile('e', kHd500);
    // Empties all eight effect blocks, so that only the two set below can influence the result.
    // Blocks are 256 bytes long from offset 1104, with the category at +1 and the model at +3; for
    // k = 7 the category is byte 2897.
    for (int k = 0; k < 8; ++k)
        rec[1104 + 256 * k + 1] = 13; // no effect
    rec[347] = 0;                     // one amp
    // Blocks are counted from 0 here: k = 2 gives category byte 1617 and model byte 1619. The
    // window counts from 1 and calls the same block "effect 3", as
    // previewOfATranslationShowsItsAccount shows.
    rec[1104 + 2 * 256 + 1] = 0;      // block 2: Tube Comp
    rec[1104 + 2 * 256 + 3] = 14;
    rec[1104 + 4 * 256 + 1] = 10;     // block 4: Vocoder
    rec[1104 + 4 * 256 + 3] = 38;
    QVERIFY(writeFile(dir->filePath(QStringLiteral("Fx.h5e")), rec));
    browseTo(dir->path());
    tick(QStringLiteral("threeChkbxPatchH3e"));
    choose(QStringLiteral("threePg3CbVocoder"), 55);  // Digital Delay: into the delay slot
    choose(QStringLiteral("threePg3CbTubeComp"), 8);  // Boost Comp
    choose(QStringLiteral("threePg4CbTubeComp"), 13); // the HD 400 page is not read for the HD 300
    run(QStringLiteral("threeBtnRun"));

    QCOMPARE(statusOf(QStringLiteral("threeLbAfterRun")), QStringLiteral("Done: 1 file translated. Backup created."));
    // The digits in the name depend on the choices: 10100 with the Vocoder sent to the delay slot,
    // 11000 with the boxes at their starting rows. Comparing the whole listing also proves that
    // only one preset was written.
    QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("*.h3e")}, QDir::Files), QStringList{"Fx10100.h3e"});
    const QString diff = compare(dir->filePath(QStringLiteral("Fx10100.h3e")), {{117, 18}, {110, 18}, {133, 7}, {112, 7}});
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // Back at their starting positions the boxes give the fixed tables' presets.
    choose(QStringLiteral("threePg3CbVocoder"), 46);
    choose(QStringLiteral("threePg3CbTubeComp"), 9);
    // The first result has to go, or the listing after the second run would contain both names.
    QVERIFY(QFile::remove(dir->filePath(QStringLiteral("Fx10100.h3e"))));
    run(QStringLiteral("threeBtnRun"));
    QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("*.h3e")}, QDir::Files), QStringList{"Fx11000.h3e"});
    // The same record is translated directly, without any choices, as the reference. The HD 400
    // page still has its changed Tube Comp box at this point, so equal bytes show once more that
    // it plays no part.
    const auto today = pm::translate::translateToCompact(rec, pm::translate::CompactVariant::Hd300);
    QCOMPARE(readFile(dir->filePath(QStringLiteral("Fx11000.h3e"))), today.at(0).bytes);
}

// Each box of the window is the translation's box of the same name, and starts at the pick that
// gives its fixed table row.
void TestMainWindowRuns::boxesStartAtTheirTableRows()
{
    // The page table and missingEffects() are walked in step, so they must list the effects in the
    // same order. Three things have to agree for each box: its label, its starting row in the
    // table, and the row that the window really shows.
    for (const pm::ui::EffectMappingPage &page : pm::ui::effectMappingPages()) {
        const auto variant = page.hd400 ? pm::translate::CompactVariant::Hd400 : pm::translate::CompactVariant::Hd300;
        const auto boxes = pm::translate::missingEffects(variant);
        std::size_t i = 0;
        for (const pm::ui::EffectMappingRow &row : page.rows) {
            // Rows without a combo box have no counterpart among the effects, so `i` does not
            // advance for them.
            if (!row.combo)
                continue;
            // Guards the indexing below in case the page has more boxes than there are effects.
            QVERIFY2(i < boxes.size(), row.combo);
            QCOMPARE(QString::fromUtf8(row.text), QString::fromUtf8(boxes[i].name) + QLatin1Char(':'));
            QCOMPARE(pm::translate::tablePosition(variant, boxes[i].effect), row.start);
            QCOMPARE(child<QComboBox>(w.get(), QLatin1String(row.combo))->currentIndex(), row.start);
            ++i;
        }
        // The opposite case: an effect left over without a box on the page.
        QCOMPARE(i, boxes.size());
    }
}

void TestMainWindowRuns::failureNoteAndList_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("file shorter than its kind") << false;
    QTest::newRow("read-only file") << true;
}

void TestMainWindowRuns::failureNoteAndList()
{
    QFETCH(bool, readOnly);
    // Root may write to a file whatever its mode, so the read-only row could not produce a
    // failure.
    if (readOnly && geteuid() == 0)
        QSKIP("file modes do not bind root");

    const QByteArray good = familyFile('e', kHd500);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("A.h5e")), good));
    const QString badPath = dir->filePath(QStringLiteral("B.h5e"));
    // The short file keeps the first 100 bytes of a good preset, so its beginning looks right and
    // only its length is wrong. The read-only file has valid content and fails by its mode alone.
    const QByteArray bad = readOnly ? good : good.left(100);
    QVERIFY(writeFile(badPath, bad));
    if (readOnly)
        QVERIFY(QFile::setPermissions(badPath, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    browseTo(dir->path());
    tick(QStringLiteral("fiveChkbxEditFirstAmp"));
    choose(QStringLiteral("fiveCbFirstAmp"), 29);
    tick(QStringLiteral("fiveChkbxModifyH5e"));
    run(QStringLiteral("fiveBtnRun"));

    auto *label = child<QLabel>(w.get(), QStringLiteral("fiveLbAfterRun"));
    QCOMPARE(plainText(label->text()),
             QStringLiteral("Done: 1 file edited. Backup created. 1 file could not be changed."));
    // A file that could not be changed must keep its bytes, and its failure must not stop A.h5e
    // from being edited.
    QCOMPARE(readFile(badPath), bad);
    const QString diff = compare(dir->filePath(QStringLiteral("A.h5e")), {{83, 91}});
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // The link's signal is emitted directly, which spares the test from finding where the link
    // lies within the label's text.
    Q_EMIT label->linkActivated(QStringLiteral("#failures"));
    auto *list = child<QTreeWidget>(w.get(), QStringLiteral("failureList"));
    QVERIFY(list);
    QVERIFY(list->window()->isVisible());
    QCOMPARE(list->topLevelItemCount(), 1);
    // Canonical paths are compared because the temporary directory can be reached through a
    // symbolic link, and then the two spellings differ.
    QCOMPARE(QFileInfo(list->topLevelItem(0)->text(0)).canonicalFilePath(), QFileInfo(badPath).canonicalFilePath());
    QVERIFY(!list->topLevelItem(0)->text(1).isEmpty());
    if (readOnly)
        QFile::setPermissions(badPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QAction *TestMainWindowRuns::undoAction() const
{
    return child<QAction>(w.get(), QStringLiteral("actionUndo"));
}

// Hands the dialog back through the reference, because the QTRY_ and QVERIFY macros return without
// a value and need a void function. It is set to null first, so after a failure in here the
// caller's own QVERIFY(dialog) stops the test.
void TestMainWindowRuns::openUndoDialog(QDialog *&dialog)
{
    dialog = nullptr;
    // The action is enabled some time after a run ends or the directory changes, so it is waited
    // for; its shortcut does nothing while it is disabled.
    QTRY_VERIFY_WITH_TIMEOUT(undoAction()->isEnabled(), 10000);
    // Shortcuts reach only the active window, and not every platform activates a window just
    // because it is shown.
    QApplication::setActiveWindow(w.get());
    QTest::keySequence(w.get(), QKeySequence::keyBindings(QKeySequence::Undo).value(0));
    QDialog *shown = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((shown = child<QDialog>(w.get(), QStringLiteral("undoDialog"))) && shown->isVisible(),
                             30000);
    // Opening the dialog must not start the undo; that waits for the dialog's button.
    QVERIFY(!w->runInProgress());
    dialog = shown;
}

void TestMainWindowRuns::previewWritesNothing_data()
{
    // Written as "file name:model", for example "Clean.5xe:500X"; the model part goes to
    // identity().
    QTest::addColumn<QStringList>("files");   // written before, each a family preset of the model named
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("rows");    // "file name: what happens", in Run order

    // The HD 500 tab's own box is cleared, yet the other tabs' backup boxes still make the copy.
    QTest::newRow("conversion, backup from other tabs")
        << QStringList{"Clean.5xe:500X", "Lead.5xe:500X"} << QStringList{"fiveChkbxPatch5xe", "fiveChkbxBackup"}
        << "fiveBtnPreview"
        << QStringList{"Clean.5xe: backed up; converted to Clean.h5e", "Lead.5xe: backed up; converted to Lead.h5e"};
    // "1. Amp" ticked on the HD Pro tab (at its first amp) edits the HD 500 tab's presets.
    QTest::newRow("edit with a choice from another tab")
        << QStringList{"A.h5e:500"} << QStringList{"proChkbxEditFirstAmp", "fiveChkbxModifyH5e"} << "fiveBtnPreview"
        << QStringList{"A.h5e: backed up; edited: amp 1 Blackface Dbl Nrm"};
    // Its own Backup box cleared: no other tab's box takes part in a translation into HD 300.
    QTest::newRow("translation into HD 300, no backup")
        << QStringList{"Big.h5e:500"} << QStringList{"threeChkbxPatchH3e", "threeChkbxBackup"} << "threeBtnPreview"
        << QStringList{"Big.h5e: translated to Big00000.h3e"};
}

void TestMainWindowRuns::previewWritesNothing()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, ticks);
    QFETCH(QString, button);
    QFETCH(QStringList, rows);
    for (const QString &f : files) {
        const QString name = f.section(u':', 0, 0);
        // The part before the colon is the file name, whose last letter gives the kind, and the
        // part after it is the model.
        QVERIFY(writeFile(dir->filePath(name), familyFile(name.back().toLatin1(), identity(f.section(u':', 1)))));
    }
    // Taken before the window learns of the directory, so anything written when it is chosen would
    // show up as well.
    const auto before = snapshot(dir->path());
    browseTo(dir->path());
    for (const QString &name : ticks)
        tick(name);
    run(button);

    QTreeWidget *list = nullptr;
    QTRY_VERIFY((list = child<QTreeWidget>(w.get(), QStringLiteral("previewList"))) && list->isVisible());
    QStringList shown;
    // Column 0 holds a full path, and the temporary directory's name differs on every run, so only
    // the file name goes into the comparison.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shown << QFileInfo(list->topLevelItem(i)->text(0)).fileName() + QStringLiteral(": ")
                     + list->topLevelItem(i)->text(1);
    QCOMPARE(shown, rows);
    QCOMPARE(snapshot(dir->path()), before);
    // A snapshot holds files only, so a directory created and left empty would pass the comparison
    // above; both places a Run might create are checked by name.
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("backup"))));
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral(".patchmorph"))));
}

// A name that is not valid UTF-8 shows U+FFFD for the byte the window cannot show, and the Run
// converts the file under its own bytes.
void TestMainWindowRuns::nameThatIsNotUtf8()
{
    // The directory is needed as raw bytes for the POSIX calls. Qt's file classes take a QString,
    // and no QString encodes to a lone 0xE9 under UTF-8, so the file can be neither created nor
    // looked up through them.
    const QByteArray directory = QFile::encodeName(dir->path());
    const QByteArray bytes = familyFile('e', kHd500X);
    {
        // O_EXCL makes the call fail if the name already exists. The dot after \xe9 also ends the
        // hexadecimal escape, which would otherwise take in any hex digit that followed.
        const int fd = ::open((directory + "/Caf\xe9.5xe").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    browseTo(dir->path());
    tick(QStringLiteral("fiveChkbxPatch5xe"));
    run(QStringLiteral("fiveBtnPreview"));
    QTreeWidget *list = nullptr;
    QTRY_VERIFY((list = child<QTreeWidget>(w.get(), QStringLiteral("previewList"))) && list->isVisible());
    QCOMPARE(list->topLevelItemCount(), 1);
    // The one byte that cannot be decoded becomes one U+FFFD, and the rest of the path stays
    // readable.
    QCOMPARE(list->topLevelItem(0)->text(0), dir->path() + QStringLiteral("/Caf\uFFFD.5xe"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("backed up; converted to Caf\uFFFD.h5e"));
    list->window()->close();

    run(QStringLiteral("fiveBtnRun"));
    QCOMPARE(statusOf(QStringLiteral("fiveLbAfterRun")), QStringLiteral("Done: 1 file patched and renamed. Backup created."));
    struct stat st {};
    // The result and the backup must both carry the original byte 0xE9, not the three-byte UTF-8
    // form of U+FFFD that the list displays.
    QCOMPARE(::stat((directory + "/Caf\xe9.h5e").constData(), &st), 0);
    QCOMPARE(::stat((directory + "/backup/Caf\xe9.5xe").constData(), &st), 0);
    QVERIFY(::stat((directory + "/Caf\xe9.5xe").constData(), &st) != 0);
    // QTemporaryDir removes by decoded names, which cannot name these.
    ::unlink((directory + "/Caf\xe9.h5e").constData());
    ::unlink((directory + "/backup/Caf\xe9.5xe").constData());
}

void TestMainWindowRuns::undoEnabledWithARunToUndo()
{
    QVERIFY(writeFile(dir->filePath(QStringLiteral("A.h5e")), familyFile('e', kHd500)));
    // A second directory in which nothing has ever been run, to show that the action follows the
    // chosen directory and not the last run of the window.
    QTemporaryDir other;
    browseTo(dir->path());
    QTRY_VERIFY(!undoAction()->isEnabled());
    tick(QStringLiteral("fiveChkbxEditFirstAmp"));
    tick(QStringLiteral("fiveChkbxModifyH5e"));
    run(QStringLiteral("fiveBtnPreview"));
    // The action is already disabled, so a QTRY_ check would pass immediately. The pause gives a
    // wrong, late enabling time to happen.
    QTest::qWait(200);
    QVERIFY2(!undoAction()->isEnabled(), "a preview leaves nothing to undo");
    run(QStringLiteral("fiveBtnRun"));
    QTRY_VERIFY(undoAction()->isEnabled());
    // The directory decides, however it is chosen.
    browseTo(other.path());
    QTRY_VERIFY(!undoAction()->isEnabled());
    auto *field = child<QLineEdit>(w.get(), QStringLiteral("proLeDirectoryChoser"));
    // Set on another tab's field, without keys and without changing the tab, to show that a change
    // in any such field is noticed.
    field->setText(dir->path());
    QTRY_VERIFY(undoAction()->isEnabled());

    // Once undone there is nothing left to undo (the undo itself is not offered for undoing).
    QDialog *dialog = nullptr;
    openUndoDialog(dialog);
    QVERIFY(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("undoButton")), Qt::LeftButton);
    // The label still shows the Run's "Done" line when the undo starts, so waiting for it to be
    // non-empty would not do. The text has to begin with "Undone".
    QTRY_VERIFY_WITH_TIMEOUT(!w->runInProgress() && statusOf(QStringLiteral("fiveLbAfterRun")).startsWith("Undone"),
                             30000);
    QTRY_VERIFY(!undoAction()->isEnabled());
}

void TestMainWindowRuns::undoDialogThenUndo()
{
    // Converted (renamed), edited, and one file changed by hand after the Run.
    const QByteArray a = familyFile('e', kHd500X);
    // Built with other arguments than A, so the two files are separate cases.
    const QByteArray b = familyFile('e', kHd500X, 2, 0);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("A.5xe")), a));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("B.5xe")), b));
    browseTo(dir->path());
    tick(QStringLiteral("fiveChkbxPatch5xe"));
    run(QStringLiteral("fiveBtnRun"));
    QCOMPARE(statusOf(QStringLiteral("fiveLbAfterRun")), QStringLiteral("Done: 2 files patched and renamed. Backup created."));
    QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("A.h5e"))));
    QByteArray changed = readFile(dir->filePath(QStringLiteral("B.h5e")));
    // XOR with a nonzero mask changes the byte whatever it held, so the file is certain to differ
    // from what the Run wrote.
    changed[100] = char(changed[100] ^ 0x55);
    QVERIFY(writeFile(dir->filePath(QStringLiteral("B.h5e")), changed));
    const auto backupBefore = snapshot(dir->filePath(QStringLiteral("backup")));

    child<QTabWidget>(w.get(), QStringLiteral("tabWidget"))->setCurrentIndex(3); // the HD Pro tab shows the result
    QDialog *dialog = nullptr;
    openUndoDialog(dialog);
    QVERIFY(dialog);
    auto *list = child<QTreeWidget>(dialog, QStringLiteral("undoList"));
    QVERIFY(list);
    QMap<QString, QString> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.insert(list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1));
    QCOMPARE(rows.value(QStringLiteral("A.h5e")), QStringLiteral("put back as A.5xe, as it was before the Run"));
    QVERIFY2(rows.value(QStringLiteral("B.h5e")).startsWith(QLatin1String("changed since the Run")),
             qPrintable(rows.value(QStringLiteral("B.h5e"))));
    QCOMPARE(rows.size(), 2);
    QVERIFY(child<QLabel>(dialog, QStringLiteral("undoHeading"))->text().startsWith(QLatin1String("Undo Run 1: ")));
    QCOMPARE(child<QLabel>(dialog, QStringLiteral("undoDirectory"))->text(),
             QStringLiteral("Directory: ") + QDir::toNativeSeparators(QDir(dir->path()).absolutePath()));
    // The dialog asks; nothing is undone yet.
    QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("A.h5e"))));

    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("undoButton")), Qt::LeftButton);
    // The Run reported on the HD 500 tab's label, so the HD Pro tab's label is empty until the
    // undo writes its result there.
    QTRY_VERIFY_WITH_TIMEOUT(!w->runInProgress() && !statusOf(QStringLiteral("proLbAfterRun")).isEmpty(), 30000);
    QCOMPARE(statusOf(QStringLiteral("proLbAfterRun")),
             QStringLiteral("Undone: 1 file put back, 0 files removed. 1 file could not be changed."));
    QCOMPARE(readFile(dir->filePath(QStringLiteral("A.5xe"))), a);
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("A.h5e"))));
    // The file changed by hand is kept as it is and its old name does not come back; it is the one
    // counted as "could not be changed" in the status.
    QCOMPARE(readFile(dir->filePath(QStringLiteral("B.h5e"))), changed);
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("B.5xe"))));
    // Undoing must leave the backup directory exactly as it was, also for the file that was put
    // back.
    QCOMPARE(snapshot(dir->filePath(QStringLiteral("backup"))), backupBefore);
}

void TestMainWindowRuns::undoCancelledChangesNothing()
{
    QVERIFY(writeFile(dir->filePath(QStringLiteral("A.h5e")), familyFile('e', kHd500)));
    browseTo(dir->path());
    tick(QStringLiteral("fiveChkbxEditFirstAmp"));
    tick(QStringLiteral("fiveChkbxModifyH5e"));
    run(QStringLiteral("fiveBtnRun"));
    const QString status = statusOf(QStringLiteral("fiveLbAfterRun"));
    // Taken after the Run, so it includes the edited file, the backup and whatever the Run
    // recorded for undoing.
    const auto before = snapshot(dir->path());

    QDialog *dialog = nullptr;
    openUndoDialog(dialog);
    QVERIFY(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("undoCancelButton")), Qt::LeftButton);
    // Waits until the window no longer has such a dialog at all, which is more than its being
    // hidden.
    QTRY_VERIFY(!child<QDialog>(w.get(), QStringLiteral("undoDialog")));
    // Leaves time for an undo started by mistake to begin before the checks that nothing is
    // running and nothing changed.
    QTest::qWait(200);
    QVERIFY(!w->runInProgress());
    QCOMPARE(snapshot(dir->path()), before);
    QCOMPARE(statusOf(QStringLiteral("fiveLbAfterRun")), status);
    // Cancelling does not use up the Run: it can still be undone.
    QVERIFY(undoAction()->isEnabled());
}

// The preview and the undo dialog say what a Run does to the tone of each file, and a row opens it
// preset by preset.
void TestMainWindowRuns::previewAndUndoShowTheTone()
{
    // An HD 500X setlist whose inputs the HD 500 has (codes 1 and 0: no input changes), and an HD 500
    // preset, all with amp 1 Treadplate (byte 11 at record offset 83): the setlist is converted, then
    // both are edited.
    QByteArray setlistBytes = familyFile('s', kHd500X);
    // Treadplate goes into all 64 records, so every preset has the same change and the summary can
    // be expected to give one line with a count.
    for (int r = 0; r < 64; ++r)
        setlistBytes[setlistRecord(r) + 83] = 11;
    QByteArray presetBytes = familyFile('e', kHd500);
    presetBytes[83] = 11;
    QVERIFY(writeFile(dir->filePath(QStringLiteral("Live.5xs")), setlistBytes));
    QVERIFY(writeFile(dir->filePath(QStringLiteral("Lead.h5e")), presetBytes));
    browseTo(dir->path());
    tick(QStringLiteral("fiveChkbxPatch5xs"));
    tick(QStringLiteral("fiveChkbxEditFirstAmp"));
    tick(QStringLiteral("fiveChkbxModifyH5e"));
    tick(QStringLiteral("fiveChkbxModifyH5s"));
    run(QStringLiteral("fiveBtnPreview"));
    QTreeWidget *list = nullptr;
    QTRY_VERIFY((list = child<QTreeWidget>(w.get(), QStringLiteral("previewList"))) && list->isVisible());
    QMap<QString, QTreeWidgetItem *> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.insert(QFileInfo(list->topLevelItem(i)->text(0)).fileName(), list->topLevelItem(i));
    QVERIFY(rows.contains(QStringLiteral("Live.5xs")) && rows.contains(QStringLiteral("Lead.h5e")));
    // The amp the edit writes, as the row's own words name it.
    const QRegularExpression edited(QStringLiteral("edited: amp 1 ([^;]+)"));
    // The amp's name is read from the preset's row, up to the next semicolon, and reused in the
    // checks below. The test therefore does not depend on which amp the list starts with.
    const QRegularExpressionMatch amp = edited.match(rows.value(QStringLiteral("Lead.h5e"))->text(1));
    QVERIFY2(amp.hasMatch(), qPrintable(rows.value(QStringLiteral("Lead.h5e"))->text(1)));
    // The tone column is filled in after the list has appeared, so it has to be waited for.
    QTRY_VERIFY(!rows.value(QStringLiteral("Live.5xs"))->text(2).isEmpty());
    const QString setlistTone = rows.value(QStringLiteral("Live.5xs"))->text(2);
    QVERIFY2(setlistTone.startsWith(QStringLiteral("model: HD 500X \u2192 HD 500; amp 1: ")), qPrintable(setlistTone));
    QVERIFY2(setlistTone.contains(QStringLiteral("amp 1: Treadplate \u2192 %1 in 64 presets").arg(amp.captured(1))),
             qPrintable(setlistTone));
    QVERIFY2(!setlistTone.contains(QLatin1String("input")), qPrintable(setlistTone));
    QTRY_VERIFY(!rows.value(QStringLiteral("Lead.h5e"))->text(2).isEmpty());
    QVERIFY2(rows.value(QStringLiteral("Lead.h5e"))->text(2) ==
                 QStringLiteral("amp 1: Treadplate \u2192 %1 in 1 preset").arg(amp.captured(1)),
             qPrintable(rows.value(QStringLiteral("Lead.h5e"))->text(2)));

    // Opening the setlist's row shows each preset.
    list->setCurrentItem(rows.value(QStringLiteral("Live.5xs")));
    // The list needs the focus for Return to open the current row.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    QPlainTextEdit *detail = nullptr;
    QTRY_VERIFY((detail = child<QPlainTextEdit>(w.get(), QStringLiteral("toneDetailText"))) != nullptr);
    const QString lines = detail->toPlainText();
    QVERIFY2(lines.contains(QStringLiteral("\npreset 64 \"")), qPrintable(lines.left(400)));
    // One amp line for each of the 64 presets, where the row's summary put them together as "in 64
    // presets".
    QCOMPARE(lines.count(QStringLiteral("\n  amp 1: ")), 64);
    detail->window()->close();
    list->window()->close();

    // After the Run, the undo dialog says what taking it back changes: the other way round.
    run(QStringLiteral("fiveBtnRun"));
    QDialog *dialog = nullptr;
    openUndoDialog(dialog);
    QVERIFY(dialog);
    auto *undoList = child<QTreeWidget>(dialog, QStringLiteral("undoList"));
    QVERIFY(undoList);
    QTreeWidgetItem *setlist = nullptr;
    for (int i = 0; i < undoList->topLevelItemCount(); ++i) {
        // The undo list shows the name the Run gave the file, without its directory, so the
        // setlist is found under Live.h5s and not Live.5xs.
        if (undoList->topLevelItem(i)->text(0) == QLatin1String("Live.h5s"))
            setlist = undoList->topLevelItem(i);
    }
    QVERIFY(setlist);
    QTRY_VERIFY(!setlist->text(2).isEmpty());
    QVERIFY2(setlist->text(2).startsWith(
                 QStringLiteral("model: HD 500 \u2192 HD 500X; amp 1: %1 \u2192 ").arg(amp.captured(1))),
             qPrintable(setlist->text(2)));
    // The dialog is dismissed without undoing, so it is not left open when cleanup() destroys the
    // window.
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("undoCancelButton")), Qt::LeftButton);
}

// Into HD 300 presets: the Tone column is the translation's account, what it substitutes and drops.
void TestMainWindowRuns::previewOfATranslationShowsItsAccount()
{
    // Effect block 3 a Volume pedal (category 7 model 4), which the HD 300 lacks.
    QByteArray preset = familyFile('e', kHd500);
    // Block index 2, so bytes 1617 and 1619; the account counts from 1 and reports it as "effect
    // 3".
    preset[1104 + 2 * 256 + 1] = 7;
    preset[1104 + 2 * 256 + 3] = 4;
    QVERIFY(writeFile(dir->filePath(QStringLiteral("Big.h5e")), preset));
    browseTo(dir->path());
    tick(QStringLiteral("threeChkbxPatchH3e"));
    run(QStringLiteral("threeBtnPreview"));
    QTreeWidget *list = nullptr;
    QTRY_VERIFY((list = child<QTreeWidget>(w.get(), QStringLiteral("previewList"))) && list->isVisible());
    QCOMPARE(list->topLevelItemCount(), 1);
    QTRY_VERIFY(!list->topLevelItem(0)->text(2).isEmpty());
    const QString tone = list->topLevelItem(0)->text(2);
    QVERIFY2(tone.startsWith(QLatin1String("into the HD 300: ")), qPrintable(tone));
    QVERIFY2(tone.contains(QLatin1String("effect 3: Volume dropped (no counterpart on the HD 300)")), qPrintable(tone));
    list->window()->close();
}

void TestMainWindowRuns::directoryThatCannotBeWorkedIn_data()
{
    QTest::addColumn<QString>("typed");    // relative to the temporary directory
    QTest::addColumn<QString>("expected"); // the status line, PATH for the absolute path
    QTest::newRow("missing") << QStringLiteral("no/such/place") << QStringLiteral("No such directory: PATH");
    QTest::newRow("a file") << QStringLiteral("Lead.5xe") << QStringLiteral("PATH is a file, not a directory.");
}

// Clicks Run itself instead of calling run(), which insists that a run is in progress after the
// click; that does not hold for the row that names a file.
void TestMainWindowRuns::directoryThatCannotBeWorkedIn()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // Written for both rows: one row types its path as the directory, and in both it must be the
    // only entry left at the end.
    QVERIFY(writeFile(dir->filePath(QStringLiteral("Lead.5xe")), familyFile('e', kHd500X)));
    const QString path = dir->filePath(typed);
    auto *field = child<QLineEdit>(w.get(), QStringLiteral("fiveLeDirectoryChoser"));
    field->setFocus();
    QTest::keyClicks(field, path);
    tick(QStringLiteral("fiveChkbxPatch5xe"));
    // A file is refused before any Run starts; a missing directory is the Run's own failure.
    QTest::mouseClick(child<QAbstractButton>(w.get(), QStringLiteral("fiveBtnRun")), Qt::LeftButton);
    // Covers both ways to fail: a refusal leaves no run in progress and a text at once, while a
    // failing run sets the label when it ends.
    QTRY_VERIFY_WITH_TIMEOUT(!w->runInProgress() && !statusOf(QStringLiteral("fiveLbAfterRun")).isEmpty(), 60000);
    // A failure, said as one, not "Done: 0 files".
    QCOMPARE(statusOf(QStringLiteral("fiveLbAfterRun")), QString(expected).replace(QLatin1String("PATH"), path));
    // Hidden entries are included, so neither a backup nor a .patchmorph directory may have been
    // created for a run that did no work.
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Lead.5xe")});
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMainWindowRuns)
#include "tst_mainWindowRuns.moc"
