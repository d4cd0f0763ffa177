// SPDX-License-Identifier: GPL-3.0-or-later
// The library's setlist and bundle actions in the real window, offscreen: which of them a selection
// offers, and for each its Preview (nothing written), its Run (the files right byte for byte) and
// Undo Last Run taking it back.

#include "app/libraryActions.h"
#include "app/libraryModel.h"
#include "app/libraryPane.h"
#include "app/mainWindow.h"
#include "app_support.h"
#include "fixtures.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace pm;
using apptest::child;
using fx::H5;
using fx::Hr;
using pm::FileKind;

namespace {

constexpr qsizetype kRecord = 4136;
constexpr qsizetype kSetlist = 264760;

qsizetype setlistSlot(int slot)
{
    return 56 + kRecord * slot;
}

// A file of `kind` whose presets are named "Tone 01", "Tone 02", ... in slot order.
QByteArray named(FileKind kind, DeviceVariant model, std::uint32_t seed)
{
    QByteArray b = fx::familyFile(kind, model, seed);
    const QList<qsizetype> starts = fx::recordStarts(kind);
    for (qsizetype r = 0; r < starts.size(); ++r)
        fx::setPresetName(b, starts[r], QStringLiteral("Tone %1").arg(r % 64 + 1, 2, 10, QLatin1Char('0')).toLatin1());
    // Inputs every family has, so that no default input steps in.
    fx::setInRecords(b, kind, 4134, 1);
    fx::setInRecords(b, kind, 4135, 0);
    return b;
}

QByteArray namedPreset(DeviceVariant model, std::uint32_t seed, const QByteArray &name)
{
    QByteArray b = named(FileKind::Preset, model, seed);
    fx::setPresetName(b, 0, name);
    return b;
}

// The user's files, without backup/ and the journal (undo never touches backup/).
QMap<QString, QByteArray> userFiles(const fx::Dir &d)
{
    QMap<QString, QByteArray> files = d.snapshot();
    files.removeIf([](const auto &it) { return it.key() == "backup" || it.key().startsWith("backup/"); });
    return files;
}

} // namespace

class TstLibrarySetlists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void offeredBySelection_data();
    void offeredBySelection();
    void extractToFiles();
    void extractSetlistOfBundle();
    void putIntoBundleSlot();
    void newSetlistFromSelection();
    void runOfferedOnlyAfterItsPreview();
    void compareSelected();

private:
    // The window on `dir`, its library shown and read.
    void open();
    // Selects the rows of `file` (slots 1-based; set 1-based for a bundle, 0 elsewhere); several
    // calls add to the selection.
    void select(const QString &file, int set = 0, QList<int> slots = {});
    QDialog *openDialog(const QString &action, const QString &dialogName);
    // Preview: the list it shows holds `rows`, and no file changed; then Run, and the dialog closes.
    void previewThenRun(QDialog *dialog, const QStringList &rows);
    void undoLast();

    std::unique_ptr<fx::Dir> dir;
    std::unique_ptr<MainWindow> w;
};

void TstLibrarySetlists::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("PatchmorphTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_librarySetlists"));
    QSettings().clear();
}

void TstLibrarySetlists::init()
{
    dir = std::make_unique<fx::Dir>();
}

void TstLibrarySetlists::cleanup()
{
    w.reset();
    dir.reset();
}

void TstLibrarySetlists::open()
{
    w = std::make_unique<MainWindow>();
    w->openDirectory(dir->path());
    w->show();
    QSignalSpy loaded(w->library(), &LibraryPane::loaded);
    w->library()->show();
    QVERIFY(loaded.wait(20000) || !w->library()->loading());
    QTRY_VERIFY(!w->library()->loading());
}

void TstLibrarySetlists::select(const QString &file, int set, QList<int> slots)
{
    LibraryPane *pane = w->library();
    const describe::LibraryTable &table = pane->model()->table();
    QItemSelection selection;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        const describe::LibraryRow &row = table.rows()[r];
        if (QFileInfo(table.files()[row.file].path).fileName() != file || row.setlist != set)
            continue;
        if (!slots.isEmpty() && !slots.contains(row.slot))
            continue;
        const QModelIndex i = pane->filter()->mapFromSource(pane->model()->index(int(r), 0));
        selection.select(i, i);
    }
    QVERIFY(!selection.isEmpty());
    pane->table()->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QDialog *TstLibrarySetlists::openDialog(const QString &action, const QString &dialogName)
{
    QAction *a = child<QAction>(w.get(), action);
    if (!a || !a->isEnabled())
        return nullptr;
    a->trigger();
    QDialog *dialog = child<QDialog>(w.get(), dialogName);
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

void TstLibrarySetlists::previewThenRun(QDialog *dialog, const QStringList &rows)
{
    const QMap<QString, QByteArray> before = dir->snapshot();
    auto *run = child<QPushButton>(dialog, QStringLiteral("setlistRunButton"));
    QVERIFY(!run->isEnabled());
    QSignalSpy ended(w->libraryActions(), &LibraryActions::runEnded);
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("setlistPreviewButton")), Qt::LeftButton);
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.takeFirst().at(0).toBool(), true);
    QTreeWidget *list = nullptr;
    QTRY_VERIFY((list = child<QTreeWidget>(dialog, QStringLiteral("previewList"))) && list->isVisible());
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shown << list->topLevelItem(i)->text(0) + QStringLiteral(": ") + list->topLevelItem(i)->text(1);
    // A row names its file from the directory on, or by its whole path.
    for (const QString &row : rows) {
        QVERIFY2(std::any_of(shown.begin(), shown.end(),
                             [&row](const QString &s) { return s == row || s.endsWith(QLatin1Char('/') + row); }),
                 qPrintable(shown.join('\n')));
    }
    QCOMPARE(dir->snapshot(), before);

    QVERIFY(run->isEnabled());
    QPointer<QDialog> guard(dialog);
    QTest::mouseClick(run, Qt::LeftButton);
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.takeFirst().at(0).toBool(), false);
    QTRY_VERIFY(!guard);
    QVERIFY(!w->runInProgress());
}

void TstLibrarySetlists::undoLast()
{
    QAction *undo = child<QAction>(w.get(), QStringLiteral("actionUndo"));
    QTRY_VERIFY_WITH_TIMEOUT(undo->isEnabled(), 10000);
    undo->trigger();
    QDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = child<QDialog>(w.get(), QStringLiteral("undoDialog"))) && dialog->isVisible(),
                             20000);
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("undoButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w->runInProgress() && !undo->isEnabled(), 20000);
}

// Two selected presets are compared in the unit's terms, and one with its copy in backup/; a preset
// of a setlist is compared as the slot it is.
void TstLibrarySetlists::compareSelected()
{
    QByteArray lead = namedPreset(H5, 3, "Lead");
    QByteArray other = lead;
    fx::setPresetName(other, 0, "Other");
    dir->put("Lead.h5e", lead);
    dir->put("Other.h5e", other);
    QByteArray copy = lead;
    fx::setPresetName(copy, 0, "Lead Old");
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("backup")));
    dir->put("backup/Lead.h5e", copy);
    QByteArray setlist = named(FileKind::Setlist, H5, 5);
    setlist.replace(setlistSlot(2), kRecord, lead);
    dir->put("Live.h5s", setlist);
    open();
    auto *compare = child<QAction>(w.get(), QStringLiteral("actionCompare"));
    auto *withBackup = child<QAction>(w.get(), QStringLiteral("actionCompareWithBackup"));
    QVERIFY(compare && withBackup);

    const auto linesOf = [this] {
        QWidget *window = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("compareWindow") && top->isVisible())
                window = top;
        }
        QStringList lines;
        if (window) {
            for (QLabel *l : window->findChildren<QLabel *>())
                lines << l->text();
            for (QPlainTextEdit *e : window->findChildren<QPlainTextEdit *>())
                lines << e->toPlainText();
            for (QTreeWidget *t : window->findChildren<QTreeWidget *>()) {
                for (int i = 0; i < t->topLevelItemCount(); ++i)
                    lines << t->topLevelItem(i)->text(0);
            }
            window->close();
        }
        return lines.join(QLatin1Char('\n'));
    };

    select(QStringLiteral("Lead.h5e"));
    QVERIFY(!compare->isEnabled());
    QVERIFY(withBackup->isEnabled());
    withBackup->trigger();
    QString shown = linesOf();
    QVERIFY2(shown.contains(QStringLiteral("Lead Old")), qPrintable(shown));

    select(QStringLiteral("Other.h5e"));
    QVERIFY(compare->isEnabled());
    QVERIFY(!withBackup->isEnabled());
    compare->trigger();
    shown = linesOf();
    QVERIFY2(shown.contains(QStringLiteral("Other")) && shown.contains(QStringLiteral("name")), qPrintable(shown));

    // The same preset as a file and as slot 3 of a setlist: nothing the unit shows differs.
    w->library()->table()->clearSelection();
    select(QStringLiteral("Lead.h5e"));
    select(QStringLiteral("Live.h5s"), 0, {3});
    QVERIFY(compare->isEnabled());
    compare->trigger();
    shown = linesOf();
    QVERIFY2(!shown.contains(QStringLiteral("name:")), qPrintable(shown));
}

void TstLibrarySetlists::offeredBySelection_data()
{
    QTest::addColumn<QStringList>("picks");   // "file", "file:set:slot,slot"
    QTest::addColumn<QList<bool>>("offered"); // extract files, put, new setlist, extract setlist

    QTest::newRow("slots of a setlist") << QStringList{"Live.h5s:0:1,2"} << QList<bool>{true, false, false, false};
    QTest::newRow("one setlist of a bundle") << QStringList{"All.hrb:3:1,64"} << QList<bool>{true, false, false, true};
    QTest::newRow("two setlists of a bundle")
        << QStringList{"All.hrb:3:1", "All.hrb:4:1"} << QList<bool>{true, false, false, false};
    QTest::newRow("two containers") << QStringList{"Live.h5s:0:1", "All.hrb:1:1"}
                                    << QList<bool>{false, false, false, false};
    QTest::newRow("preset files") << QStringList{"A.h5e", "B.hre"} << QList<bool>{false, true, true, false};
    QTest::newRow("a preset file and a slot")
        << QStringList{"A.h5e", "Live.h5s:0:5"} << QList<bool>{false, false, false, false};
}

void TstLibrarySetlists::offeredBySelection()
{
    QFETCH(QStringList, picks);
    QFETCH(QList<bool>, offered);
    dir->put(QStringLiteral("Live.h5s"), named(FileKind::Setlist, H5, 1));
    dir->put(QStringLiteral("All.hrb"), named(FileKind::Bundle, Hr, 2));
    dir->put(QStringLiteral("A.h5e"), namedPreset(H5, 3, "A"));
    dir->put(QStringLiteral("B.hre"), namedPreset(Hr, 4, "B"));
    open();
    for (const QString &pick : picks) {
        const QStringList parts = pick.split(':');
        QList<int> slots;
        if (parts.size() > 2)
            for (const QString &s : parts[2].split(','))
                slots << s.toInt();
        select(parts[0], parts.size() > 1 ? parts[1].toInt() : 0, slots);
    }
    // The context menu of the rows offers what the selection allows, as the menu bar's menu does.
    QTableView *table = w->library()->table();
    QMenu *menu = w->libraryActions()->menu();
    // The Menu key's event, as the platform sends it.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(4, 4), table->viewport()->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(table->viewport(), &key);
    QTRY_VERIFY(menu->isVisible());
    const QList<QAction *> actions{w->libraryActions()->extractFiles(), w->libraryActions()->putIntoSetlist(),
                                   w->libraryActions()->newSetlist(), w->libraryActions()->extractSetlist()};
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QVERIFY(menu->actions().contains(actions[i]));
        QVERIFY2(actions[i]->isEnabled() == offered[i], qPrintable(actions[i]->text()));
    }
    menu->hide();
    QTRY_VERIFY(!menu->isVisible());
    // The menu bar's Library menu by its key.
    QVERIFY(w->menuBar()->actions().contains(menu->menuAction()));
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_Y, Qt::AltModifier);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
}

// Two slots extracted: each file the slot's record with the preset file's identification bytes
// at 12 and 13, and nothing else changed.
void TstLibrarySetlists::extractToFiles()
{
    const QByteArray setlist = named(FileKind::Setlist, H5, 7);
    dir->put(QStringLiteral("Live.h5s"), setlist);
    open();
    const QMap<QString, QByteArray> before = userFiles(*dir);
    select(QStringLiteral("Live.h5s"), 0, {3, 10});
    QDialog *dialog = openDialog(QStringLiteral("actionExtractFiles"), QStringLiteral("extractDialog"));
    QVERIFY(dialog);
    previewThenRun(dialog, {QStringLiteral("Tone 03.h5e: extracted from Live.h5s, slot 3"),
                            QStringLiteral("Tone 10.h5e: extracted from Live.h5s, slot 10")});
    for (const int slot : {3, 10}) {
        QByteArray want = setlist.mid(setlistSlot(slot - 1), kRecord);
        want[12] = char(fx::identityOf(H5).byte12);
        want[13] = char(fx::identityOf(H5).byte13);
        QCOMPARE(dir->get(QStringLiteral("Tone %1.h5e").arg(slot, 2, 10, QLatin1Char('0'))), want);
    }
    QCOMPARE(dir->get(QStringLiteral("Live.h5s")), setlist);
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("fiveLbAfterRun"))->text().contains("2 presets extracted"));
    undoLast();
    QCOMPARE(userFiles(*dir), before);
}

// The setlist of the selected rows, and only it, as a setlist file: its block of the bundle.
void TstLibrarySetlists::extractSetlistOfBundle()
{
    const QByteArray bundle = named(FileKind::Bundle, Hr, 9);
    dir->put(QStringLiteral("All.hrb"), bundle);
    open();
    const QMap<QString, QByteArray> before = userFiles(*dir);
    select(QStringLiteral("All.hrb"), 3, {2});
    QDialog *dialog = openDialog(QStringLiteral("actionExtractSetlist"), QStringLiteral("extractDialog"));
    QVERIFY(dialog);
    previewThenRun(dialog, {QStringLiteral("All Setlist 3.hrs: extracted from All.hrb, setlist 3")});
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("fiveLbAfterRun"))->text(),
             QStringLiteral("Done: 1 setlist extracted."));
    QCOMPARE(dir->get(QStringLiteral("All Setlist 3.hrs")), bundle.mid(40 + 2 * kSetlist, kSetlist));
    QVERIFY(!dir->has(QStringLiteral("All Setlist 1.hrs")));
    undoLast();
    QCOMPARE(userFiles(*dir), before);
}

// Two preset files of two models into the last slot of set 7 and the first of set 8 of a bundle:
// those two records change (the HD 500 preset converted to the Pro's identification bytes and
// inputs), the slots keep their bytes 12 and 13, the bundle is backed up, and undo restores it.
void TstLibrarySetlists::putIntoBundleSlot()
{
    const QByteArray bundle = named(FileKind::Bundle, Hr, 11);
    const QByteArray a = namedPreset(Hr, 12, "Alpha");
    QByteArray b = namedPreset(H5, 13, "Beta");
    b[4134] = 2; // HD 500 "Mic", the Pro's 12
    dir->put(QStringLiteral("Gig.hrb"), bundle);
    dir->put(QStringLiteral("Alpha.hre"), a);
    dir->put(QStringLiteral("Beta.h5e"), b);
    open();
    const QMap<QString, QByteArray> before = userFiles(*dir);
    select(QStringLiteral("Alpha.hre"));
    select(QStringLiteral("Beta.h5e"));
    QDialog *dialog = openDialog(QStringLiteral("actionPutIntoSetlist"), QStringLiteral("putDialog"));
    QVERIFY(dialog);
    auto *set = child<QSpinBox>(dialog, QStringLiteral("setlistFirstSet"));
    auto *slot = child<QSpinBox>(dialog, QStringLiteral("setlistFirstSlot"));
    QCOMPARE(child<QComboBox>(dialog, QStringLiteral("setlistContainer"))->currentText(), QStringLiteral("Gig.hrb"));
    QVERIFY(set->isEnabled());
    set->setValue(8);
    slot->setValue(64);
    // Two presets from the bundle's very last slot do not fit.
    QVERIFY(!child<QPushButton>(dialog, QStringLiteral("setlistPreviewButton"))->isEnabled());
    QVERIFY(child<QLabel>(dialog, QStringLiteral("setlistProblem"))->isVisible());
    set->setValue(7);
    previewThenRun(dialog, {});

    const qsizetype first = 40 + 6 * kSetlist + 56 + 63 * kRecord; // set 7, slot 64
    const qsizetype second = 40 + 7 * kSetlist + 56;               // set 8, slot 1
    QByteArray want = bundle;
    QByteArray wantA = a;
    wantA[12] = bundle[first + 12];
    wantA[13] = bundle[first + 13];
    want.replace(first, kRecord, wantA);
    QByteArray wantB = b;
    wantB[11] = char(fx::identityOf(Hr).code);
    wantB[19] = char(fx::identityOf(Hr).tagA);
    wantB[20] = char(fx::identityOf(Hr).tagB);
    wantB[21] = char(fx::identityOf(Hr).tagC);
    wantB[12] = bundle[second + 12];
    wantB[13] = bundle[second + 13];
    wantB[4134] = 12;
    want.replace(second, kRecord, wantB);
    QCOMPARE(dir->get(QStringLiteral("Gig.hrb")).size(), bundle.size());
    QVERIFY(dir->get(QStringLiteral("Gig.hrb")) == want);
    QCOMPARE(dir->backups(), QStringList{"Gig.hrb"});
    QCOMPARE(dir->backup(QStringLiteral("Gig.hrb")), bundle);
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("fiveLbAfterRun"))->text().startsWith("Done: 2 slots replaced"));
    undoLast();
    QCOMPARE(userFiles(*dir), before);
}

// Two preset files made a setlist on a setlist template: slots 1 and 2 the presets (keeping the
// template's bytes 12 and 13), the header and slots 3 to 64 the template's.
void TstLibrarySetlists::newSetlistFromSelection()
{
    const QByteArray templ = named(FileKind::Setlist, H5, 21);
    const QByteArray a = namedPreset(H5, 22, "Alpha");
    const QByteArray b = namedPreset(H5, 23, "Beta");
    dir->put(QStringLiteral("Base.h5s"), templ);
    dir->put(QStringLiteral("Alpha.h5e"), a);
    dir->put(QStringLiteral("Beta.h5e"), b);
    open();
    const QMap<QString, QByteArray> before = userFiles(*dir);
    select(QStringLiteral("Alpha.h5e"));
    select(QStringLiteral("Beta.h5e"));
    QDialog *dialog = openDialog(QStringLiteral("actionNewSetlist"), QStringLiteral("assembleDialog"));
    QVERIFY(dialog);
    auto *name = child<QLineEdit>(dialog, QStringLiteral("setlistName"));
    name->setText(QStringLiteral("a/b"));
    QVERIFY(!child<QPushButton>(dialog, QStringLiteral("setlistPreviewButton"))->isEnabled());
    name->setText(QStringLiteral("Gig"));
    QCOMPARE(child<QComboBox>(dialog, QStringLiteral("setlistModel"))->currentText(), QStringLiteral("HD 500"));
    previewThenRun(dialog, {});
    QByteArray want = templ;
    for (const auto &[slot, preset] : {std::pair{0, a}, std::pair{1, b}}) {
        QByteArray record = preset;
        record[12] = templ[setlistSlot(slot) + 12];
        record[13] = templ[setlistSlot(slot) + 13];
        want.replace(setlistSlot(slot), kRecord, record);
    }
    QVERIFY(dir->get(QStringLiteral("Gig.h5s")) == want);
    QCOMPARE(dir->get(QStringLiteral("Base.h5s")), templ);
    undoLast();
    QCOMPARE(userFiles(*dir), before);
}

// The Run button waits for a Preview of the choices as they stand: a changed choice takes it
// away until the next Preview.
void TstLibrarySetlists::runOfferedOnlyAfterItsPreview()
{
    dir->put(QStringLiteral("Live.h5s"), named(FileKind::Setlist, H5, 31));
    open();
    select(QStringLiteral("Live.h5s"), 0, {1});
    QDialog *dialog = openDialog(QStringLiteral("actionExtractFiles"), QStringLiteral("extractDialog"));
    QVERIFY(dialog);
    auto *run = child<QPushButton>(dialog, QStringLiteral("setlistRunButton"));
    auto *preview = child<QPushButton>(dialog, QStringLiteral("setlistPreviewButton"));
    auto *model = child<QComboBox>(dialog, QStringLiteral("setlistModel"));
    QSignalSpy ended(w->libraryActions(), &LibraryActions::runEnded);
    QTest::mouseClick(preview, Qt::LeftButton);
    QVERIFY(ended.wait(20000));
    QVERIFY(run->isEnabled());
    model->setCurrentIndex(model->findText(QStringLiteral("HD Pro")));
    QVERIFY(!run->isEnabled());
    // A directory that is not there is refused before any Preview.
    child<QLineEdit>(dialog, QStringLiteral("setlistDirectory"))->setText(dir->file(QStringLiteral("missing")));
    QVERIFY(!preview->isEnabled());
    QVERIFY(child<QLabel>(dialog, QStringLiteral("setlistProblem"))->isVisible());
    dialog->reject();
    QCOMPARE(dir->names(), QStringList{"Live.h5s"});
}

QTEST_MAIN(TstLibrarySetlists)
#include "tst_librarySetlists.moc"
