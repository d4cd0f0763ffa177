// SPDX-License-Identifier: GPL-3.0-or-later
// The window's Library: the table model and its filter checked by the toolkit's model tester while
// rows arrive, are filtered, sorted and grouped; the pane reading a directory off the interface
// thread, searching, remembering hidden columns and following the directory as it changes; and
// the window opening it on a file.

#include "app/libraryLoader.h"
#include "app/libraryModel.h"
#include "app/libraryPane.h"
#include "app/mainWindow.h"
#include "app_support.h"
#include "fixtures.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

using namespace pm;
using apptest::child;
using C = describe::LibraryColumn;

namespace {

void add(describe::LibraryTable &t, const QString &name, const QByteArray &bytes)
{
    t.addFile(name, name, [&bytes](qint64 maxBytes) {
        describe::FileRead r;
        r.ok = true;
        r.size = bytes.size();
        r.bytes = bytes.left(qsizetype(maxBytes));
        return r;
    });
}

// The files of the rows the view shows, in its order.
QStringList shownFiles(const QAbstractItemModel &m)
{
    QStringList files;
    for (int r = 0; r < m.rowCount(); ++r)
        files << m.index(r, int(C::File)).data().toString();
    return files;
}

bool waitLoaded(LibraryPane *pane)
{
    QSignalSpy spy(pane, &LibraryPane::loaded);
    return spy.wait(20000);
}

} // namespace

class TstLibraryPane : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void modelUnderTester();
    void filterAndGroups_data();
    void filterAndGroups();
    void paneReadsSearchesAndFollows();
    void hiddenColumnsRemembered();
    void windowOpensOnAFile();
};

void TstLibraryPane::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("PatchmorphTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_libraryPane"));
    QSettings().clear();
}

void TstLibraryPane::modelUnderTester()
{
    LibraryModel model;
    LibraryFilter filter(&model);
    QAbstractItemModelTester sourceTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    filter.sort(int(C::Name));
    for (int batch = 0; batch < 3; ++batch) {
        describe::LibraryTable t;
        add(t, QStringLiteral("S%1.h5s").arg(batch), fx::toneFile(FileKind::Setlist, fx::H5, "Tone"));
        add(t, QStringLiteral("P%1.hre").arg(batch),
            fx::toneFile(FileKind::Preset, fx::Hr, QByteArray("Lead ") + char('A' + batch)));
        add(t, QStringLiteral("Cut%1.5xe").arg(batch), QByteArray(7, 'x'));
        model.append(t);
    }
    QCOMPARE(model.rowCount(), 3 * 66);
    filter.setQuery(QStringLiteral("lead"));
    QCOMPARE(filter.rowCount(), 3);
    QCOMPARE(shownFiles(filter), (QStringList{"P0.hre", "P1.hre", "P2.hre"}));
    filter.sort(int(C::Name), Qt::DescendingOrder);
    QCOMPARE(shownFiles(filter), (QStringList{"P2.hre", "P1.hre", "P0.hre"}));
    filter.setQuery(QString());
    filter.setGroups(LibraryFilter::Groups::Duplicates);
    QCOMPARE(filter.rowCount(), 3 * 64 + 3); // the setlists' records, and the three Lead presets
    filter.setGroups(LibraryFilter::Groups::All);
    model.clear();
    QCOMPARE(filter.rowCount(), 0);
}

void TstLibraryPane::filterAndGroups_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("groups"); // 0 all, 1 duplicates, 2 same names
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("all, by file") << "" << 0 << int(C::File) << QStringList{"a.5xe", "B.hre", "c.h5e", "d.h5e"};
    QTest::newRow("two words") << "lead pro" << 0 << int(C::File) << QStringList{"B.hre"};
    QTest::newRow("amp word, any case") << "TREADPLATE" << 0 << int(C::Name)
                                        << QStringList{"c.h5e", "a.5xe", "B.hre", "d.h5e"};
    // a, B and d are one sound (B converted to the HD Pro, d under another name); c has another
    // gain.
    QTest::newRow("duplicates") << "" << 1 << int(C::File) << QStringList{"a.5xe", "B.hre", "d.h5e"};
    QTest::newRow("duplicates searched") << "other" << 1 << int(C::File) << QStringList{"d.h5e"};
    QTest::newRow("same names") << "" << 2 << int(C::File) << QStringList{"a.5xe", "B.hre", "c.h5e"};
}

void TstLibraryPane::filterAndGroups()
{
    QFETCH(QString, query);
    QFETCH(int, groups);
    QFETCH(int, column);
    QFETCH(QStringList, files);
    LibraryModel model;
    LibraryFilter filter(&model);
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    describe::LibraryTable t;
    QByteArray converted = fx::toneFile(FileKind::Preset, fx::X5, "Lead");
    converted = fx::withIdentity(converted, FileKind::Preset, fx::Hr);
    converted[4134] = 3; // Guitar+Variax: the HD 500's code 6 on the Pro
    QByteArray changed = fx::toneFile(FileKind::Preset, fx::H5, "Lead");
    changed[100] = 0x01;
    add(t, QStringLiteral("c.h5e"), changed);
    add(t, QStringLiteral("a.5xe"), fx::toneFile(FileKind::Preset, fx::X5, "Lead"));
    add(t, QStringLiteral("d.h5e"), fx::toneFile(FileKind::Preset, fx::H5, "Other"));
    add(t, QStringLiteral("B.hre"), converted);
    model.append(t);
    filter.setGroups(LibraryFilter::Groups(groups));
    filter.setQuery(query);
    filter.sort(column);
    QCOMPARE(shownFiles(filter), files);
}

void TstLibraryPane::paneReadsSearchesAndFollows()
{
    fx::Dir dir;
    dir.put(QStringLiteral("Gig.h5s"), fx::toneFile(FileKind::Setlist, fx::H5, "Gig"));
    dir.put(QStringLiteral("Lead.5xe"), fx::toneFile(FileKind::Preset, fx::X5, "Lead"));
    dir.put(QStringLiteral("Cut.hre"), QByteArray(10, 'x'));
    QMainWindow window;
    QTabWidget tabs;
    window.setCentralWidget(&tabs);
    LibraryPane *pane = attachLibraryPane(&window, &tabs);
    window.show();
    pane->setDirectory(dir.path()); // hidden: nothing is read yet
    QCOMPARE(pane->model()->rowCount(), 0);
    pane->show();
    QVERIFY(waitLoaded(pane));
    QCOMPARE(pane->model()->rowCount(), 64 + 1 + 1);
    QTableView *table = pane->table();

    // Ctrl+F puts the cursor into the search, which filters as the user types.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    auto *search = child<QLineEdit>(pane, QStringLiteral("librarySearch"));
    QVERIFY(search && search->hasFocus());
    QTest::keyClicks(search, QStringLiteral("lead"));
    QCOMPARE(shownFiles(*table->model()), QStringList{"Lead.5xe"});
    // Enter goes on to the rows kept, the first of them current.
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(table->hasFocus());
    QCOMPARE(table->selectionModel()->currentIndex().row(), 0);
    auto *details = child<QPlainTextEdit>(pane, QStringLiteral("libraryDetails"));
    QVERIFY2(details->toPlainText().contains(QStringLiteral("preset 1 \"Lead\"")), qPrintable(details->toPlainText()));
    QVERIFY(details->toPlainText().contains(QStringLiteral("amp 1: Treadplate (on)")));
    search->clear();
    QCOMPARE(table->model()->rowCount(), 66);

    // A file added to the directory: read again, the selection kept on the same preset.
    table->selectRow(int(pane->model()->rowCount()) - 1); // Lead.5xe, last in file order
    dir.put(QStringLiteral("Another.hbe"), fx::toneFile(FileKind::Preset, fx::Hb, "New"));
    QVERIFY(waitLoaded(pane));
    QCOMPARE(pane->model()->rowCount(), 67);
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().siblingAtColumn(int(C::File)).data().toString(), QStringLiteral("Lead.5xe"));

    // The groups toggle, one at a time.
    auto *duplicates = child<QCheckBox>(pane, QStringLiteral("libraryDuplicates"));
    auto *sameNames = child<QCheckBox>(pane, QStringLiteral("librarySameNames"));
    duplicates->setChecked(true);
    // The setlist's slots and the HD 500X preset are one sound; the HD Desktop has no input code 6
    // of the HD 500 family, so its copy is a sound of its own.
    QCOMPARE(table->model()->rowCount(), 64 + 1);
    sameNames->setChecked(true);
    QVERIFY(!duplicates->isChecked());
    QCOMPARE(table->model()->rowCount(), 0);
}

void TstLibraryPane::hiddenColumnsRemembered()
{
    {
        QMainWindow window;
        QTabWidget tabs;
        window.setCentralWidget(&tabs);
        LibraryPane *pane = attachLibraryPane(&window, &tabs);
        pane->setColumnShown(int(C::Model), false);
    }
    QCOMPARE(QSettings().value(QStringLiteral("library/hiddenColumns")).toStringList(), QStringList{"model"});
    QMainWindow window;
    QTabWidget tabs;
    window.setCentralWidget(&tabs);
    LibraryPane *pane = attachLibraryPane(&window, &tabs);
    QVERIFY(pane->table()->isColumnHidden(int(C::Model)));
    QVERIFY(!pane->table()->isColumnHidden(int(C::Name)));
    QSettings().clear();
}

void TstLibraryPane::windowOpensOnAFile()
{
    fx::Dir dir;
    dir.put(QStringLiteral("All.h5b"), fx::toneFile(FileKind::Bundle, fx::H5, "Set"));
    dir.put(QStringLiteral("Lead.5xe"), fx::toneFile(FileKind::Preset, fx::X5, "Lead"));
    MainWindow window;
    window.openDirectory(dir.path());
    window.show();
    window.showInLibrary(dir.file(QStringLiteral("All.h5b")));
    QVERIFY(window.library()->isVisible());
    QVERIFY(waitLoaded(window.library()));
    const QModelIndexList selected = window.library()->table()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 512);
    for (const QModelIndex &i : selected)
        QCOMPARE(i.siblingAtColumn(int(C::File)).data().toString(), QStringLiteral("All.h5b"));
}

QTEST_MAIN(TstLibraryPane)
#include "tst_libraryPane.moc"
