// SPDX-License-Identifier: GPL-3.0-or-later
// How the window reacts: enable wiring, exclusive pairs, pages, the chosen directory (typed,
// browsed, dropped, set through the accessibility interface), keyboard-only use, the About
// windows, and the Run machinery (snapshot of the boxes, worker thread, blocked input, progress
// dialog with Cancel, status label and failure list) with a stand-in Run.

#include "app/dialogAbout.h"
#include "app/mainWindow.h"
#include "app/previewWindow.h"
#include "app_support.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMimeData>
#include <QMutex>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QSet>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

using apptest::child;
using pm::DeviceVariant;

namespace {

// Object-name prefixes of the five tabs that share one set of controls; a test builds a name as
// prefix plus control, so "proX" and "BtnBrowse" give "proXBtnBrowse". The sixth tab, "three", has
// other boxes and one differently spelt button, so tests that cover it add its row by hand.
const QStringList kPrefixes{"five", "fiveX", "desktop", "pro", "proX"};
constexpr unsigned long kProgressShowsAfterMs = 500; // the window's delay before the dialog shows
// The directory field of each of the six tabs. They have to show the same text at any moment, so
// tests set or type into one and then loop over this list.
const QStringList kFields{"fiveLeDirectoryChoser",    "fiveXLeDirectoryChoser", "desktopLeDirectoryChoser",
                          "proLeDirectoryChoser",     "proXLeDirectoryChoser",  "threeLeDirectoryChoser"};

// A label with a failure note holds HTML with a link in it. This lets a test compare what the user
// reads, without tying it to the markup.
QString plainText(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// A stand-in for the core's Run: records what the window hands over and returns a set report.
struct FakeRun {
    // Guards what the worker writes at the start of a Run against the polling done by callCount()
    // and cancelSeen(). The gate pointers and the report are outside it: tests set them while no
    // Run is going on.
    QMutex mutex;
    int calls = 0;
    // Starts at a variant that no row of runButtons or previewButtons expects, so a value that was
    // never handed over cannot match in the first row.
    DeviceVariant tab = DeviceVariant::Hd400;
    pm::Selections selections;
    QString directory;
    bool onWorkerThread = false;
    bool dryRun = false;
    pm::RunState *state = nullptr;
    // Copy of the edit state as it came in, taken before function() writes its mark into amp1. It
    // therefore shows what the previous Run left behind, or the defaults for a window's first Run.
    pm::EditSelection editSeen;
    // The window's own callback, kept so that a test can ask it from the interface thread while
    // the worker waits, or after the Run. init() does not clear it, so ask it once a Run of the
    // same test has begun.
    std::function<bool()> cancelRequested;
    // Owned here, so that a failed test can still open them for a Run that waits on them.
    QSemaphore firstGateSemaphore;
    QSemaphore secondGateSemaphore;
    QSemaphore *firstGate = nullptr;  // waited on before reporting progress
    QSemaphore *secondGate = nullptr; // waited on before returning
    bool lateProgress = false;        // progress reported once more after the second gate
    // Returned by copy when the Run ends. Change it between Runs, as the worker reads it without
    // the mutex.
    pm::RunReport report;

    // The function for MainWindow::runFunction. It records its arguments, marks the edit state,
    // waits at the first gate, reports 1 of 4, waits at the second gate and returns the report; a
    // null gate is passed at once. The lambda captures this object, so the object must outlive any
    // Run started with it.
    pm::MainWindow::RunFunction function()
    {
        return [this](DeviceVariant t, const pm::Selections &s, const QString &dir, pm::RunState &st,
                      const pm::RunOptions &options, bool dry) {
            {
                // The lock ends with this block, before the gates. Held while the worker waits at
                // a gate, it would block callCount() and cancelSeen() on the interface thread, and
                // the test that has to open the gate would never get there.
                QMutexLocker lock(&mutex);
                ++calls;
                dryRun = dry;
                tab = t;
                selections = s;
                directory = dir;
                onWorkerThread = QThread::currentThread() != qApp->thread();
                state = &st;
                // Must come before amp1 is set to 77 below; otherwise a test could not tell state
                // carried over from an earlier Run from the mark of this one.
                editSeen = st.edit;
                cancelRequested = options.cancelRequested;
            }
            st.edit.amp1 = 77; // kept by the window until the next Run
            if (firstGate)
                firstGate->acquire();
            if (options.progress)
                options.progress(1, 4);
            if (secondGate)
                secondGate->acquire();
            // Read after the second gate on purpose: a test sets the flag while the worker is held
            // there, and releasing the semaphore makes the new value visible to this thread.
            if (lateProgress && options.progress) {
                // A count of 3 of 4 after a cancel, followed by 500 + 200 = 700 ms in which the
                // Run has not ended. If this progress could bring the dialog back, it would have
                // time to do so while a ShowWatcher looks on.
                options.progress(3, 4);
                QThread::msleep(kProgressShowsAfterMs + 200); // long enough for the dialog to show
            }
            return report;
        };
    }
    // Takes the lock because tests poll it while the worker may be counting up.
    int callCount()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }
    // Asks the window's callback at the moment of the call, not a value stored earlier, so the
    // answer turns from false to true once Cancel is pressed. Before a Run has handed a callback
    // over, the answer is false.
    bool cancelSeen()
    {
        QMutexLocker lock(&mutex);
        return cancelRequested && cancelRequested();
    }
};

// Notes when a widget is first shown, in milliseconds on `clock`.
struct ShowWatcher : QObject {
    // The clock is held by reference, so it must outlive the watcher and be started before the
    // first Show event.
    explicit ShowWatcher(const QElapsedTimer &c) : clock(c) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The test for a negative value keeps the first showing and ignores later ones. The event
        // itself is passed on, so the watched widget behaves as if nobody looked.
        if (event->type() == QEvent::Show && shownAt < 0)
            shownAt = clock.elapsed();
        return QObject::eventFilter(watched, event);
    }
    const QElapsedTimer &clock;
    // Stays -1 for as long as no Show event was seen, which is how a test proves that a dialog did
    // not come back.
    qint64 shownAt = -1;
};

pm::RunReport reportWith(const QString &status, int failures = 0)
{
    pm::RunReport r;
    r.statusText = status;
    for (int i = 0; i < failures; ++i)
        r.failures.append({QStringLiteral("/music/presets/File%1.h5e").arg(i), QStringLiteral("read-only file")});
    return r;
}

} // namespace

class TestMainWindowBehaviour : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and around each row of its
    // data, so a row starts with a new window and cannot depend on the row before it.
    void init();
    void cleanup();

    void slotsInOrder();
    void enableWiring_data();
    void enableWiring();
    void exclusivePairs_data();
    void exclusivePairs();
    void pageSwitching();
    void typingChangesDirectoryForEveryTab();
    void directoryThroughAccessibility_data();
    void directoryThroughAccessibility();
    void toggleThroughAccessibility_data();
    void toggleThroughAccessibility();
    void pageThroughAccessibility();
    void keyboardOnly();
    void buttonsKeepTheirWidth();
    void longStatusDoesNotWiden();
    void cancelStopsTheRun();
    void nullAndEmptyText();
    void browse_data();
    void browse();
    void browseCancelled();
    void dropDirectory_data();
    void dropDirectory();
    void aboutWindows();
    void windowsOpenOverTheMainWindow();
    void emptyFieldNamesTheStartDirectory();
    void fileGivenAsDirectory_data();
    void fileGivenAsDirectory();
    void quitClosesWindow();

    void runButtons_data();
    void runButtons();
    void previewButtons_data();
    void previewButtons();
    void previewCountsTranslationOutputs_data();
    void previewCountsTranslationOutputs();
    void runSnapshotsSelections();
    void runBlocksInputAndShowsProgress();
    void closeDuringRunAsksAndWaitsForEnd();
    void failuresNoteAndList_data();
    void failuresNoteAndList();

private:
    void showTabOf(QWidget *widget);
    void click(const QString &name);

    std::unique_ptr<pm::MainWindow> w;
    // Lives as long as the test object, across windows, which is why init() has to reset it. It is
    // declared after the window and so destroyed before it; cleanup() has dropped the window by
    // then.
    FakeRun fake;
};

void TestMainWindowBehaviour::init()
{
    w = std::make_unique<pm::MainWindow>();
    w->show();
    // The tests send mouse and key events, which need a window that is really on screen with its
    // layout done.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    fake.calls = 0;
    fake.firstGate = fake.secondGate = nullptr;
    fake.lateProgress = false;
    // Takes up permits left by an earlier test. If cleanup() released 10 and the waiting Run took
    // one, 9 remain, and the next test's Run would pass its gate without waiting. Acquiring what
    // is available does not block, as no worker runs at this point.
    fake.firstGateSemaphore.acquire(fake.firstGateSemaphore.available());
    fake.secondGateSemaphore.acquire(fake.secondGateSemaphore.available());
    fake.report = {};
}

void TestMainWindowBehaviour::cleanup()
{
    // A test that failed halfway can leave the worker waiting at a gate. The gates are opened and
    // the end awaited before the window goes, because the worker still uses the state the window
    // handed it.
    if (w && w->runInProgress()) {
        if (fake.firstGate)
            fake.firstGate->release(10);
        if (fake.secondGate)
            fake.secondGate->release(10);
        QTRY_VERIFY(!w->runInProgress());
    }
    w.reset();
    // About windows have no parent, so they do not go with the main window and would be counted by
    // the next test that looks for them. topLevelWidgets() returns a list of its own, which stays
    // valid while windows are deleted.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<pm::dialogAbout *>(top))
            delete top;
    }
}

// Brings up the tab that holds the widget and scrolls it into view. A widget that is on no tab
// leaves the current tab as it is.
void TestMainWindowBehaviour::showTabOf(QWidget *widget)
{
    auto *tabs = child<QTabWidget>(w.get(), QStringLiteral("tabWidget"));
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(widget))
            tabs->setCurrentIndex(i);
    }
    // Clicks go to the window at the widget's place, so scroll it into view.
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            // The nearest enclosing scroll area is the one that can hide the widget, so the search
            // stops there.
            area->ensureWidgetVisible(widget);
            break;
        }
    }
}

// Presses a button or box by object name with a real mouse click, after bringing its tab up. A
// failed check in here ends this helper and marks the test as failed, but the calling test goes on
// with its next line.
void TestMainWindowBehaviour::click(const QString &name)
{
    auto *button = child<QAbstractButton>(w.get(), name);
    QVERIFY2(button, qPrintable(name));
    showTabOf(button);
    // A check box reacts only on its indicator and text, which a wide grid cell leaves at its left.
    const QPoint at = qobject_cast<QCheckBox *>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

void TestMainWindowBehaviour::slotsInOrder()
{
    const QMetaObject *meta = w->metaObject();
    QStringList slotNames;
    int signalCount = 0;
    // Starting at methodOffset() leaves out what the window inherits from its Qt base classes, so
    // the comparison covers its own methods.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == QMetaMethod::Slot)
            slotNames << QString::fromLatin1(m.methodSignature());
        else if (m.methodType() == QMetaMethod::Signal)
            ++signalCount;
    }
    // The meta-object lists slots in the order they are declared, with normalised signatures.
    // Adding, renaming or reordering a slot of the window therefore means changing this list too.
    QCOMPARE(slotNames, (QStringList{"getPath()", "runDesktop()", "onTextEdit(QString)", "openDialogAbout()",
                                     "run300()", "run500()", "run500X()", "runPro()", "runProX()",
                                     "changePage300()", "changePage400()"}));
    QCOMPARE(signalCount, 0);
}

void TestMainWindowBehaviour::enableWiring_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("combos");
    const QList<QPair<QString, QStringList>> wiring{
        {"ChkbxEditFirstAmp", {"CbFirstAmp"}},   {"ChkbxEditFirstCab", {"CbFirstCab"}},
        {"ChkbxEditFirstMic", {"CbFirstMic"}},   {"ChkbxEditSecondAmp", {"CbSecondAmp"}},
        {"ChkbxEditSecondCab", {"CbSecondCab"}}, {"ChkbxEditSecondMic", {"CbSecondMic"}},
        {"ChkbxEditInputs", {"CbSourceOne", "CbSourceTwo", "CbGuitarInput"}}};
    // Five prefixes times seven boxes give 35 rows. The prefix "pro" with the inputs box, for
    // example, gives the row "proChkbxEditInputs" with proCbSourceOne, proCbSourceTwo and
    // proCbGuitarInput.
    for (const QString &prefix : kPrefixes) {
        for (const auto &[box, combos] : wiring) {
            QStringList named;
            for (const QString &combo : combos)
                named << prefix + combo;
            QTest::newRow(qPrintable(prefix + box)) << prefix + box << named;
        }
    }
}

void TestMainWindowBehaviour::enableWiring()
{
    QFETCH(QString, box);
    QFETCH(QStringList, combos);
    // Collected once for the whole window, not for one tab, so a box that enabled a combo box on
    // another tab would be found out. The pointers stay valid and their state is read afresh on
    // each call below.
    QList<QComboBox *> all = w->findChildren<QComboBox *>();
    const auto enabledNames = [&] {
        QStringList names;
        for (QComboBox *combo : all) {
            // The HD 300 / 400 tab has none of these edit boxes, so whether its combo boxes are
            // enabled is left out of the count.
            if (combo->isEnabled() && !combo->objectName().startsWith(QLatin1String("three")))
                names << combo->objectName();
        }
        return names;
    };
    QVERIFY(enabledNames().isEmpty());
    click(box);
    QVERIFY(child<QCheckBox>(w.get(), box)->isChecked());
    QStringList enabled = enabledNames();
    // Sorted on both sides because findChildren() gives the order of the object tree, while the
    // data gives the order of the wiring table.
    enabled.sort();
    combos.sort();
    QCOMPARE(enabled, combos); // exactly its own combo boxes, on its own tab
    // A second click unticks the box, and the combo boxes have to go back to disabled with it.
    click(box);
    QVERIFY(enabledNames().isEmpty());
}

void TestMainWindowBehaviour::exclusivePairs_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    for (const QString &prefix : kPrefixes)
        QTest::newRow(qPrintable(prefix)) << prefix + "ChkbxEditAmpToPre" << prefix + "ChkbxEditPreToAmp";
    // The pair on this tab chooses a target model, and its two names differ from the amp and
    // preamp pair of the others, so it cannot come from the loop.
    QTest::newRow("three") << QStringLiteral("threeChkbxPatchH3e") << QStringLiteral("threeChkbxPatchH4e");
}

void TestMainWindowBehaviour::exclusivePairs()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    auto *a = child<QCheckBox>(w.get(), first);
    auto *b = child<QCheckBox>(w.get(), second);
    // The pair goes from neither ticked to one of them, then changes over. From then on one stays
    // ticked, as a click on the ticked one does not untick it.
    click(first);
    QVERIFY(a->isChecked() && !b->isChecked());
    click(second);
    QVERIFY(!a->isChecked() && b->isChecked());
    click(second); // a ticked one stays ticked
    QVERIFY(!a->isChecked() && b->isChecked());
}

void TestMainWindowBehaviour::pageSwitching()
{
    auto *stacked = child<QStackedWidget>(w.get(), QStringLiteral("threeStackedWidget"));
    // With neither box ticked the tab shows a page of its own. Once a box is ticked, the pages of
    // the two models follow the boxes.
    QCOMPARE(stacked->currentWidget()->objectName(), QStringLiteral("threePage0"));
    click(QStringLiteral("threeChkbxPatchH4e"));
    QCOMPARE(stacked->currentWidget()->objectName(), QStringLiteral("threePage400"));
    click(QStringLiteral("threeChkbxPatchH3e"));
    QCOMPARE(stacked->currentWidget()->objectName(), QStringLiteral("threePage300"));
    // A second click on the ticked box must leave both the tick and the page as they are, and not
    // fall back to threePage0.
    click(QStringLiteral("threeChkbxPatchH3e"));
    QCOMPARE(stacked->currentWidget()->objectName(), QStringLiteral("threePage300"));
}

void TestMainWindowBehaviour::typingChangesDirectoryForEveryTab()
{
    QTemporaryDir dir;
    auto *field = child<QLineEdit>(w.get(), QStringLiteral("fiveXLeDirectoryChoser"));
    showTabOf(field);
    field->setFocus();
    // Sent key by key into a field that starts empty, so the directory passes through every prefix
    // of the path before it is complete.
    QTest::keyClicks(field, dir.path());
    QCOMPARE(field->text(), dir.path());
    QCOMPARE(w->chosenDirectory().path(), dir.path());
    // Every tab shows the one directory its Run uses.
    for (const QString &name : kFields)
        QCOMPARE(child<QLineEdit>(w.get(), name)->text(), dir.path());
    // Every keystroke counts: deleting the last character changes the directory again.
    QTest::keyClick(field, Qt::Key_Backspace);
    // One character deleted: the directory is now the path without its last letter, though no such
    // directory need exist. The window takes the text as typed and does not wait for a valid path.
    QCOMPARE(w->chosenDirectory().path(), dir.path().chopped(1));
    QCOMPARE(child<QLineEdit>(w.get(), QStringLiteral("threeLeDirectoryChoser"))->text(), dir.path().chopped(1));
    // The cursor of the field typed in stays where the typing is.
    QCOMPARE(field->cursorPosition(), int(dir.path().size()) - 1);
}

void TestMainWindowBehaviour::directoryThroughAccessibility_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("editableInterface"); // insertText, or setText of the value
    QTest::newRow("HD Pro, value") << QStringLiteral("proLeDirectoryChoser") << false;
    QTest::newRow("HD 300 / 400, editable text") << QStringLiteral("threeLeDirectoryChoser") << true;
}

void TestMainWindowBehaviour::directoryThroughAccessibility()
{
    // The field set and the tab whose Run is pressed differ in both rows, so the directory has to
    // have reached the window itself, not just the field.
    QFETCH(QString, field);
    QFETCH(bool, editableInterface);
    QTemporaryDir dir;
    w->runFunction = fake.function();
    fake.report = reportWith(QStringLiteral("Done."));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(child<QLineEdit>(w.get(), field));
    QVERIFY(accessible);
    if (editableInterface) {
        QVERIFY(accessible->editableTextInterface());
        // The field is empty, so inserting at offset 0 sets the whole text. It goes through
        // another interface than setText() in the other branch, and both must end in the same
        // directory.
        accessible->editableTextInterface()->insertText(0, dir.path());
    } else {
        accessible->setText(QAccessible::Value, dir.path());
    }
    QCOMPARE(w->chosenDirectory().path(), dir.path());
    for (const QString &name : kFields)
        QCOMPARE(child<QLineEdit>(w.get(), name)->text(), dir.path());
    // The Run of another tab works in it.
    click(QStringLiteral("desktopBtnRun"));
    QTRY_VERIFY(!w->runInProgress());
    QCOMPARE(fake.directory, dir.path());
}

void TestMainWindowBehaviour::toggleThroughAccessibility_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("combos");
    QTest::newRow("1. Amp") << QStringLiteral("fiveChkbxEditFirstAmp") << QStringList{"fiveCbFirstAmp"};
    QTest::newRow("2. Mic") << QStringLiteral("proXChkbxEditSecondMic") << QStringList{"proXCbSecondMic"};
    QTest::newRow("inputs") << QStringLiteral("desktopChkbxEditInputs")
                            << QStringList{"desktopCbSourceOne", "desktopCbSourceTwo", "desktopCbGuitarInput"};
}

void TestMainWindowBehaviour::toggleThroughAccessibility()
{
    // A screen reader or test tool ticks a box with its Toggle action, not with a click.
    QFETCH(QString, box);
    QFETCH(QStringList, combos);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(child<QCheckBox>(w.get(), box));
    // The interface must offer actions at all, and Toggle by name, before the test may use it;
    // actionInterface() is null for an object without actions.
    QVERIFY(accessible && accessible->actionInterface());
    QVERIFY(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // Neither this action nor setChecked() further down is a mouse click. Enabling the combo boxes
    // must therefore follow the checked state of the box, and a connection to clicks alone would
    // fail here.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(child<QCheckBox>(w.get(), box)->isChecked());
    for (const QString &combo : combos)
        QVERIFY2(child<QComboBox>(w.get(), combo)->isEnabled(), qPrintable(combo));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    for (const QString &combo : combos)
        QVERIFY2(!child<QComboBox>(w.get(), combo)->isEnabled(), qPrintable(combo));
    // Set from code, as a restored state would be: the same.
    child<QCheckBox>(w.get(), box)->setChecked(true);
    for (const QString &combo : combos)
        QVERIFY(child<QComboBox>(w.get(), combo)->isEnabled());
}

void TestMainWindowBehaviour::pageThroughAccessibility()
{
    auto *stacked = child<QStackedWidget>(w.get(), QStringLiteral("threeStackedWidget"));
    QAccessibleInterface *hd400 = QAccessible::queryAccessibleInterface(child<QCheckBox>(w.get(), "threeChkbxPatchH4e"));
    // One box is set by the Toggle action and the other by setChecked(), so the page has to follow
    // both ways, first to the HD 400 page and then over to the HD 300 one.
    hd400->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(stacked->currentWidget()->objectName(), QStringLiteral("threePage400"));
    child<QCheckBox>(w.get(), QStringLiteral("threeChkbxPatchH3e"))->setChecked(true);
    QCOMPARE(stacked->currentWidget()->objectName(), QStringLiteral("threePage300"));
}

void TestMainWindowBehaviour::keyboardOnly()
{
    w->runFunction = fake.function();
    fake.report = reportWith(QStringLiteral("Done."));
    QTemporaryDir chosen;
    int asked = 0;
    // Takes the place of the directory dialog, which would wait for a user. The count shows how
    // often the window asked, and the path returned counts as the user's choice.
    w->directoryChooser = [&](QWidget *, const QString &, const QString &) {
        ++asked;
        return chosen.path();
    };
    auto *tabs = child<QTabWidget>(w.get(), QStringLiteral("tabWidget"));
    tabs->setCurrentIndex(3); // HD Pro
    // Focus and shortcuts work in the active window, so it is made active before the field takes
    // the focus.
    QApplication::setActiveWindow(w.get());
    auto *field = child<QLineEdit>(w.get(), QStringLiteral("proLeDirectoryChoser"));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    // Tab walks the tab in reading order: field, Browse, the conversion boxes, ...
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("proBtnBrowse"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("proChkbxPatchH5e"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(child<QCheckBox>(w.get(), QStringLiteral("proChkbxPatchH5e"))->isChecked());
    // ... and every control of the tab is on that walk, the Run button last.
    QStringList walked;
    // The limit of 80 steps ends the loop if the focus never reaches the Run button; the check
    // after it then fails instead of the test hanging. The walk starts on a conversion box, so at
    // least one name is recorded and last() has something to return.
    for (int i = 0; i < 80 && QApplication::focusWidget()->objectName() != QLatin1String("proBtnRun"); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked.last(), QStringLiteral("proBtnRun"));
    for (const char *name : {"proChkbxPatchPxs", "proChkbxPatchH3e", "proChkbxModifyHrs", "proChkbxEditFirstAmp",
                             "proChkbxEditSecondMic", "proChkbxEditInputs", "proChkbxBackup"})
        QVERIFY2(walked.contains(QLatin1String(name)), name);
    // indexOf() gives -1 for a name that is missing. proChkbxPatchH3e was found above, so its
    // index is 0 or more, and a missing proChkbxModifyHre would fail here as well as one in the
    // wrong place.
    QVERIFY(walked.indexOf("proChkbxPatchH3e") < walked.indexOf("proChkbxModifyHre"));
    QVERIFY(walked.indexOf("proChkbxModifyHrs") < walked.indexOf("proChkbxBackup"));

    // Alt+B and Alt+R act on the tab shown; Ctrl+O opens the chooser from anywhere.
    QTest::keyClick(w.get(), Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(asked, 1); // a mnemonic clicks with the button's short animation
    QTest::keyClick(w.get(), Qt::Key_R, Qt::AltModifier);
    // The call count is needed beside runInProgress(), which is also false before the animated
    // click has started anything. Without it the wait could end before the Run began.
    QTRY_VERIFY(fake.callCount() == 1 && !w->runInProgress());
    QCOMPARE(int(fake.tab), int(DeviceVariant::Pro));
    // The first key binding the platform has for Open. value(0) gives an empty sequence where
    // there is none, while an index would run past the end of the list.
    QTest::keySequence(w.get(), QKeySequence::keyBindings(QKeySequence::Open).value(0));
    QTRY_COMPARE(asked, 2);
}

void TestMainWindowBehaviour::buttonsKeepTheirWidth()
{
    // Browse and Run are as wide on every tab, whichever grid column they stand in.
    auto *tabs = child<QTabWidget>(w.get(), QStringLiteral("tabWidget"));
    // Collects the distinct widths of the push buttons on the six tabs; one entry left at the end
    // means they are all the same.
    QSet<int> widths;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Lets the page just shown get its layout before it is measured, as a page not yet shown
        // can still have provisional sizes.
        QApplication::processEvents();
        for (QPushButton *button : tabs->widget(i)->findChildren<QPushButton *>())
            widths.insert(button->width());
    }
    QCOMPARE(widths.size(), 1);
}

void TestMainWindowBehaviour::longStatusDoesNotWiden()
{
    w->runFunction = fake.function();
    // 400 characters without a space, so word wrap has no place to break the line and a label that
    // claimed the width of its text would push the window wider.
    const QString path = QStringLiteral("/music/") + QString(400, u'x');
    fake.report = reportWith(QStringLiteral("No such directory: ") + path);
    const int width = w->width();
    click(QStringLiteral("fiveBtnRun"));
    QTRY_VERIFY(!w->runInProgress());
    QApplication::processEvents();
    QCOMPARE(w->width(), width);
    // The present width is not enough to look at: a larger minimum size hint would widen the
    // window at the next layout.
    QVERIFY(w->minimumSizeHint().width() <= width);
    auto *label = child<QLabel>(w.get(), QStringLiteral("fiveLbAfterRun"));
    QCOMPARE(label->text(), fake.report.statusText);
    QVERIFY(label->width() < width);
    // The whole text is still there to be read.
    QCOMPARE(label->toolTip(), fake.report.statusText);

    // The other case: a long text with spaces, and two failures, so that the label holds rich text
    // with the note and its link. The width must stand still here as well.
    fake.report = reportWith(QStringLiteral("Done: 3 files patched and renamed, 4 files translated, 12 files edited. "
                                            "Backup created."),
                             2);
    click(QStringLiteral("fiveBtnRun"));
    QTRY_VERIFY(!w->runInProgress());
    QApplication::processEvents();
    QCOMPARE(w->width(), width);
}

void TestMainWindowBehaviour::cancelStopsTheRun()
{
    QSemaphore &gate = fake.secondGateSemaphore;
    fake.secondGate = &gate;
    fake.report = reportWith(QStringLiteral("Cancelled: 1 file done; the others are unchanged."));
    fake.report.cancelled = true;
    w->runFunction = fake.function();
    click(QStringLiteral("fiveXBtnRun"));
    QVERIFY(w->runInProgress());
    auto *progress = child<QProgressDialog>(w.get(), QStringLiteral("runProgress"));
    QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 5000);
    QVERIFY(!fake.cancelSeen());

    // The dialog's Cancel button is the one control that reaches the window during a Run.
    auto *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY(fake.cancelSeen());
    // Progress that arrives after the cancel does not bring the dialog back.
    QVERIFY(!progress->isVisible());
    QElapsedTimer clock;
    clock.start();
    // Installed after the dialog has gone, so a Show event it sees can only be the dialog coming
    // back.
    ShowWatcher shownAgain(clock);
    progress->installEventFilter(&shownAgain);
    // Set while the worker is held at the second gate, and before the release. The other way
    // round, the worker could read the old value and skip the late progress.
    fake.lateProgress = true;
    gate.release();
    QTRY_VERIFY(!w->runInProgress());
    QCOMPARE(shownAgain.shownAt, qint64(-1));
    progress->removeEventFilter(&shownAgain);
    QCOMPARE(child<QLabel>(w.get(), QStringLiteral("fiveXLbAfterRun"))->text(), fake.report.statusText);

    // The next Run starts afresh.
    fake.secondGate = nullptr;
    // This Run brings its own callback, and cancelSeen() asks that one. If the window kept the
    // earlier cancel request, the last check would find it still set.
    click(QStringLiteral("fiveXBtnRun"));
    QTRY_VERIFY(!w->runInProgress());
    QCOMPARE(fake.callCount(), 2);
    QVERIFY(!fake.cancelSeen());
}

void TestMainWindowBehaviour::nullAndEmptyText()
{
    QTemporaryDir dir;
    w->onTextEdit(dir.path());
    QCOMPARE(w->chosenDirectory().path(), dir.path());
    w->onTextEdit(QString()); // null: ignored
    QCOMPARE(w->chosenDirectory().path(), dir.path());
    // An empty QString and a null one compare equal, but isNull() tells them apart, and the window
    // relies on that difference: null keeps the directory, empty replaces it.
    w->onTextEdit(QStringLiteral("")); // empty: taken, which means the working directory
    QCOMPARE(w->chosenDirectory().absolutePath(), QDir::currentPath());
}

void TestMainWindowBehaviour::browse_data()
{
    QTest::addColumn<QString>("trigger");
    for (const QString &prefix : kPrefixes)
        QTest::newRow(qPrintable(prefix)) << prefix + "BtnBrowse";
    // Spelt with a small b in the object name, so it cannot be put together from a prefix and
    // "BtnBrowse".
    QTest::newRow("three") << QStringLiteral("threeBtnbrowse");
    QTest::newRow("menu") << QStringLiteral("actionOpen");
}

void TestMainWindowBehaviour::browse()
{
    QFETCH(QString, trigger);
    QTemporaryDir before, chosen;
    w->onTextEdit(before.path());
    int asked = 0;
    QWidget *askedParent = nullptr;
    QString caption, start;
    // Keeps the three arguments, so the test can check that the dialog would belong to the window,
    // carry the right caption and start in the directory chosen before.
    w->directoryChooser = [&](QWidget *parent, const QString &c, const QString &s) {
        ++asked;
        askedParent = parent;
        caption = c;
        start = s;
        return chosen.path();
    };
    // A menu action is not a button, so click() cannot find it; triggering it must lead to the
    // same result as the Browse buttons.
    if (trigger == QLatin1String("actionOpen"))
        child<QAction>(w.get(), trigger)->trigger();
    else
        click(trigger);
    QCOMPARE(asked, 1);
    QCOMPARE(askedParent, w.get());
    QCOMPARE(caption, QStringLiteral("Select Directory with Preset Files"));
    QCOMPARE(start, before.path());
    QCOMPARE(w->chosenDirectory().path(), chosen.path());
    for (const QString &name : kFields)
        QCOMPARE(child<QLineEdit>(w.get(), name)->text(), chosen.path());
}

void TestMainWindowBehaviour::browseCancelled()
{
    QTemporaryDir before;
    child<QLineEdit>(w.get(), QStringLiteral("fiveLeDirectoryChoser"))->setText(before.path());
    // A null string is what Qt's directory dialog returns when the user cancels. The directory set
    // through another tab's field must survive it.
    w->directoryChooser = [](QWidget *, const QString &, const QString &) { return QString(); };
    click(QStringLiteral("proBtnBrowse"));
    QCOMPARE(w->chosenDirectory().path(), before.path());
    for (const QString &name : kFields)
        QCOMPARE(child<QLineEdit>(w.get(), name)->text(), before.path());
}

void TestMainWindowBehaviour::dropDirectory_data()
{
    QTest::addColumn<QString>("target"); // "" = the window itself
    QTest::addColumn<bool>("dropFile");
    QTest::newRow("window") << QString() << false;
    QTest::newRow("directory field") << QStringLiteral("desktopLeDirectoryChoser") << false;
    QTest::newRow("a file is refused") << QString() << true;
    QTest::newRow("a file on a field is refused") << QStringLiteral("fiveLeDirectoryChoser") << true;
}

void TestMainWindowBehaviour::dropDirectory()
{
    QFETCH(QString, target);
    QFETCH(bool, dropFile);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lead.h5e"));
    QVERIFY(apptest::writeFile(file, "x"));
    QWidget *receiver = target.isEmpty() ? static_cast<QWidget *>(w.get()) : child<QWidget>(w.get(), target);
    QVERIFY(receiver);

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dropFile ? file : dir.path())});
    // The text names the directory in every row, even where the URL is a file. Line edits take
    // dropped text by themselves, so without the window's own handling a refused file would still
    // leave this path in the field.
    mime.setText(dir.path());
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &enter);
    QCOMPARE(enter.isAccepted(), !dropFile);
    // Sent even when the drag was refused, so the drop has to check what it is given and cannot
    // lean on the enter event.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &drop);

    // After a refused drop neither the directory nor a field may have changed; the fields are
    // still empty, as in a new window.
    if (dropFile) {
        QVERIFY(w->chosenDirectory().path() != dir.path());
        for (const QString &name : kFields)
            QVERIFY(child<QLineEdit>(w.get(), name)->text().isEmpty());
        return;
    }
    QCOMPARE(w->chosenDirectory().path(), dir.path());
    for (const QString &name : kFields)
        QCOMPARE(child<QLineEdit>(w.get(), name)->text(), dir.path());
}

void TestMainWindowBehaviour::aboutWindows()
{
    const auto aboutWindows = [] {
        QList<pm::dialogAbout *> found;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *about = qobject_cast<pm::dialogAbout *>(top))
                found << about;
        }
        return found;
    };
    auto *action = child<QAction>(w.get(), QStringLiteral("actionAbout"));
    // Triggered twice on purpose: a second About window opens beside the first, and is neither
    // blocked by it nor replaces it.
    action->trigger();
    action->trigger();
    const QList<pm::dialogAbout *> opened = aboutWindows();
    QCOMPARE(opened.size(), 2);
    for (pm::dialogAbout *about : opened) {
        QVERIFY(about->isVisible());
        QVERIFY(!about->parent());
        QVERIFY(about->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!about->isModal());
    }
    // These pointers turn null when the window is deleted, which makes the deletion on close
    // visible. It happens through the event loop, hence the waits below.
    QPointer<pm::dialogAbout> first = opened[0];
    QPointer<pm::dialogAbout> second = opened[1];
    QTest::mouseClick(child<QPushButton>(first.data(), QStringLiteral("pb_okay")), Qt::LeftButton);
    QTRY_VERIFY(first.isNull());
    QVERIFY(second && second->isVisible());

    // They do not depend on the main window.
    w->close();
    QVERIFY(second && second->isVisible());
    second->close();
    QTRY_VERIFY(second.isNull());
}

// The About window, a Preview and the failure list open centred over the main window, wherever
// it is, not where a window manager puts a window it knows nothing of.
void TestMainWindowBehaviour::windowsOpenOverTheMainWindow()
{
    // Where each of them fits on the test's screen around the window's centre.
    w->move(80, 30);
    QTRY_COMPARE(w->pos(), QPoint(80, 30));
    // Taken after the move has arrived, with the frame included, and used for the three windows
    // that follow; the main window must not move in between.
    const QPoint centre = w->frameGeometry().center();
    const auto overTheWindow = [&](QWidget *window) {
        QVERIFY(window && window->isVisible());
        const QPoint d = window->frameGeometry().center() - centre;
        QVERIFY2(
            d.manhattanLength() <= 4,
            qPrintable(QStringLiteral("%1 is %2,%3 off the centre").arg(window->objectName()).arg(d.x()).arg(d.y())));
    };

    child<QAction>(w.get(), QStringLiteral("actionAbout"))->trigger();
    pm::dialogAbout *about = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *a = qobject_cast<pm::dialogAbout *>(top))
            about = a;
    }
    overTheWindow(about);
    about->close();

    QTemporaryDir dir;
    w->onTextEdit(dir.path());
    w->runFunction = fake.function();
    fake.report = reportWith(QStringLiteral("Dry run: 1 file edited."));
    fake.report.dryRun = true;
    // One file with its path, the list of what would be done and an empty list of reasons against
    // it; enough for the Preview to have a row to show.
    fake.report.outcomes = {{QStringLiteral("/music/A.h5e"), {QStringLiteral("edited: amp 1 Flip Top")}, {}}};
    click(QStringLiteral("fiveBtnPreview"));
    QTreeWidget *list = nullptr;
    QTRY_VERIFY((list = child<QTreeWidget>(w.get(), QStringLiteral("previewList"))) && list->isVisible());
    overTheWindow(list->window());
    list->window()->close();

    // Now a real Run with one failure, because the failure list opens from the link that the note
    // about failures puts into the status label.
    fake.report = reportWith(QStringLiteral("Done: 1 file edited."), 1);
    click(QStringLiteral("fiveBtnRun"));
    QTRY_VERIFY(!w->runInProgress());
    // Emits the label's signal with the link's target, as a click on the link would, so the test
    // need not work out where the link is drawn.
    Q_EMIT child<QLabel>(w.get(), QStringLiteral("fiveLbAfterRun"))->linkActivated(QStringLiteral("#failures"));
    list = child<QTreeWidget>(w.get(), QStringLiteral("failureList"));
    QVERIFY(list);
    overTheWindow(list->window());
    list->window()->close();
}

// An empty field stands for the directory the program was started in, and every field says which.
void TestMainWindowBehaviour::emptyFieldNamesTheStartDirectory()
{
    const QString start = QDir::toNativeSeparators(QDir::currentPath());
    for (const QString &name : kFields) {
        auto *field = child<QLineEdit>(w.get(), name);
        QVERIFY(field->text().isEmpty());
        // Just the end is compared, so the hint before it may be worded freely. Started in /work,
        // the placeholder has to end in " (empty: /work)".
        QVERIFY2(field->placeholderText().endsWith(QStringLiteral(" (empty: ") + start + QLatin1Char(')')),
                 qPrintable(field->placeholderText()));
    }
}

void TestMainWindowBehaviour::fileGivenAsDirectory_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    QTest::newRow("Run") << "proBtnRun"
                         << "proLbAfterRun";
    QTest::newRow("Preview") << "threeBtnPreview"
                             << "threeLbAfterRun";
}

// A path that names a file is refused at once with what it is, and no Run starts.
void TestMainWindowBehaviour::fileGivenAsDirectory()
{
    QFETCH(QString, button);
    QFETCH(QString, label);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lead.h5e"));
    QVERIFY(apptest::writeFile(file, QByteArray(16, 'x')));
    w->runFunction = fake.function();
    // Set in the first tab's field while the button pressed is on another tab; the refusal has to
    // appear on the tab of the button.
    child<QLineEdit>(w.get(), kFields.first())->setText(file);
    click(button);
    QApplication::processEvents();
    QVERIFY(!w->runInProgress());
    QCOMPARE(fake.callCount(), 0);
    QCOMPARE(child<QLabel>(w.get(), label)->text(),
             QDir::toNativeSeparators(file) + QStringLiteral(" is a file, not a directory."));
    QVERIFY(!child<QTreeWidget>(w.get(), QStringLiteral("previewList")));
}

void TestMainWindowBehaviour::quitClosesWindow()
{
    QVERIFY(w->isVisible());
    child<QAction>(w.get(), QStringLiteral("actionClose"))->trigger();
    // Closing hides the window but does not delete it, as the test still owns it. That is why it
    // can be shown again for the shortcut.
    QVERIFY(!w->isVisible());
    // And Ctrl+Q does it from the keyboard.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w->isVisible());
}

void TestMainWindowBehaviour::runButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    // The variant travels as an int, which Qt's test data can hold without registering the enum;
    // the tests cast the recorded tab the same way.
    QTest::addColumn<int>("variant");
    const QList<std::tuple<const char *, const char *, DeviceVariant>> rows{
        {"fiveBtnRun", "fiveLbAfterRun", DeviceVariant::Hd500},
        {"fiveXBtnRun", "fiveXLbAfterRun", DeviceVariant::Hd500X},
        {"desktopBtnRun", "desktopLbAfterRun", DeviceVariant::Desktop},
        {"proBtnRun", "proLbAfterRun", DeviceVariant::Pro},
        {"proXBtnRun", "proXLbAfterRun", DeviceVariant::ProX},
        {"threeBtnRun", "threeLbAfterRun", DeviceVariant::Hd300}};
    for (const auto &[button, label, variant] : rows)
        QTest::newRow(button) << QString::fromLatin1(button) << QString::fromLatin1(label) << int(variant);
}

void TestMainWindowBehaviour::runButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, label);
    QFETCH(int, variant);
    QTemporaryDir dir;
    w->onTextEdit(dir.path());
    w->runFunction = fake.function();
    fake.report = reportWith(QStringLiteral("Done: 7 files patched and renamed."));
    click(button);
    QTRY_VERIFY(!w->runInProgress());

    QCOMPARE(fake.callCount(), 1);
    QCOMPARE(int(fake.tab), variant);
    QCOMPARE(fake.directory, dir.path());
    QVERIFY(fake.onWorkerThread);
    // Goes through the status labels of the six tabs: the one of the tab that ran holds the
    // report's text and the others must still be empty.
    for (QLabel *status : w->findChildren<QLabel *>()) {
        if (!status->objectName().endsWith(QLatin1String("LbAfterRun")))
            continue;
        QCOMPARE(status->text(), status->objectName() == label ? fake.report.statusText : QString());
    }
    QVERIFY(w->statusBar()->currentMessage().isEmpty());
}

void TestMainWindowBehaviour::previewButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("variant");
    const QList<std::tuple<const char *, const char *, DeviceVariant>> rows{
        {"fiveBtnPreview", "fiveLbAfterRun", DeviceVariant::Hd500},
        {"fiveXBtnPreview", "fiveXLbAfterRun", DeviceVariant::Hd500X},
        {"desktopBtnPreview", "desktopLbAfterRun", DeviceVariant::Desktop},
        {"proBtnPreview", "proLbAfterRun", DeviceVariant::Pro},
        {"proXBtnPreview", "proXLbAfterRun", DeviceVariant::ProX},
        {"threeBtnPreview", "threeLbAfterRun", DeviceVariant::Hd300}};
    // The same table as for Run with the other button names: Preview must hand over the same
    // variant and leave the same label alone.
    for (const auto &[button, label, variant] : rows)
        QTest::newRow(button) << QString::fromLatin1(button) << QString::fromLatin1(label) << int(variant);
}

void TestMainWindowBehaviour::previewCountsTranslationOutputs_data()
{
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QStringList>("upToDate");
    QTest::addColumn<QString>("shown");
    // The column names a single file and counts several, separately for files written and files up
    // to date. Three outputs read "translated to 3 files", but one of each kind gives two names,
    // since neither group has more than one.
    const QStringList three{QStringLiteral("Lead00000.h3e"), QStringLiteral("Lead00001.h3e"),
                            QStringLiteral("Lead10000.h3e")};
    QTest::newRow("outputs written") << three << QStringList() << "backed up; translated to 3 files";
    QTest::newRow("outputs up to date") << QStringList() << three << "backed up; 3 files already up to date";
    QTest::newRow("one of each") << three.mid(0, 1) << three.mid(1, 1)
                                 << "backed up; translated to Lead00000.h3e; already up to date: Lead00001.h3e";
    QTest::newRow("one output") << three.mid(0, 1) << QStringList() << "backed up; translated to Lead00000.h3e";
}

// A source translated into a dozen files shows a count that fits the column; the names are the
// rows under it, and the tooltip says all of it.
void TestMainWindowBehaviour::previewCountsTranslationOutputs()
{
    QFETCH(QStringList, outputs);
    QFETCH(QStringList, upToDate);
    QFETCH(QString, shown);
    // An outcome as the core would report it: "done" spells out the names in full, and the two
    // lists hold them singly. The window is built straight from it, without a Run.
    pm::FileOutcome o;
    o.file = QStringLiteral("/music/Lead.h5e");
    o.done << QStringLiteral("backed up");
    if (!outputs.isEmpty())
        o.done << QStringLiteral("translated to ") + outputs.join(QStringLiteral(", "));
    if (!upToDate.isEmpty())
        o.done << QStringLiteral("already up to date: ") + upToDate.join(QStringLiteral(", "));
    o.outputs = outputs;
    o.upToDate = upToDate;
    pm::RunReport report;
    report.dryRun = true;
    report.outcomes << o;
    pm::PreviewWindow window(report, QStringLiteral("HD 300 / 400"), QStringLiteral("/music"), nullptr);
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("previewList"));
    QVERIFY(list);
    QCOMPARE(list->topLevelItemCount(), 1);
    QTreeWidgetItem *row = list->topLevelItem(0);
    QCOMPARE(row->text(1), shown);
    // The full wording stays in the tooltip, so a name that the count leaves out of the column can
    // still be read there.
    QCOMPARE(row->toolTip(1), pm::PreviewWindow::whatHappens(o));
    QStringList children;
    for (int i = 0; i < row->childCount(); ++i)
        children << row->child(i)->text(0) + QStringLiteral(": ") + row->child(i)->text(1);
    QStringList expected;
    // A single file is named in the row itself and gets no row beneath it. With more, the outputs
    // come first and the files up to date after them, so one of each gives two child rows.
    if (outputs.size() + upToDate.size() > 1) {
        for (const QString &n : outputs)
            expected << n + QStringLiteral(": translation output");
        for (const QString &n : upToDate)
            expected << n + QStringLiteral(": already up to date");
    }
    QCOMPARE(children, expected);
    // Expand arrows are drawn just when there is something to expand.
    QCOMPARE(list->rootIsDecorated(), !expected.isEmpty());
}

void TestMainWindowBehaviour::previewButtons()
{
    // Preview is the tab's Run as a dry run, off the interface thread, reached by Alt+P on the tab
    // shown; its rows go to a window of their own and the tab's status line keeps the last Run's.
    QFETCH(QString, button);
    QFETCH(QString, label);
    QFETCH(int, variant);
    // Cuts the name before "Preview" and puts "Run" in its place: "fiveBtnPreview" becomes
    // "fiveBtnRun".
    const QString runButton = button.left(button.indexOf(QLatin1String("Preview"))) + QStringLiteral("Run");
    QTemporaryDir dir;
    w->onTextEdit(dir.path());
    w->runFunction = fake.function();
    fake.report = reportWith(QStringLiteral("Dry run: 2 files patched and renamed."));
    fake.report.dryRun = true;
    fake.report.outcomes = {{QStringLiteral("/music/A.5xe"), {QStringLiteral("converted to A.h5e")}, {}},
                            {QStringLiteral("/music/B.5xe"), {QStringLiteral("backed up")}, {QStringLiteral("too short")}}};
    auto *preview = child<QPushButton>(w.get(), button);
    QVERIFY(preview);
    QCOMPARE(preview->text(), QStringLiteral("&Preview"));
    // The tab has to be shown first, because the same Alt+P belongs to a Preview button on each
    // tab and reaches the visible one.
    const auto previewByKey = [&] {
        showTabOf(preview);
        QApplication::setActiveWindow(w.get());
        QTest::keyClick(w.get(), Qt::Key_P, Qt::AltModifier);
    };
    previewByKey();
    QTRY_VERIFY(fake.callCount() == 1 && !w->runInProgress());
    QCOMPARE(int(fake.tab), variant);
    QCOMPARE(fake.dryRun, true);
    QVERIFY(fake.onWorkerThread);
    QTreeWidget *list = nullptr;
    QTRY_VERIFY((list = child<QTreeWidget>(w.get(), QStringLiteral("previewList"))) && list->isVisible());
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("/music/A.5xe"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("converted to A.h5e"));
    // What was done and why the rest was left are joined in one text, the reason after "left
    // unchanged: ".
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("backed up; left unchanged: too short"));
    QCOMPARE(child<QLabel>(w.get(), QStringLiteral("previewSummary"))->text(), fake.report.statusText);
    QCOMPARE(child<QLabel>(w.get(), QStringLiteral("previewDirectory"))->text(),
             QStringLiteral("Directory: ") + QDir::toNativeSeparators(dir.path()));
    list->window()->close();
    // Closing the Preview deletes it, and this waits for that; otherwise the next search for
    // "previewList" could find the old one.
    QTRY_VERIFY(!child<QTreeWidget>(w.get(), QStringLiteral("previewList")));
    auto *status = child<QLabel>(w.get(), label);
    QVERIFY(status->text().isEmpty());

    // What the preview's Run did to the choices the window keeps does not reach the next Run.
    const pm::RunReport dryReport = fake.report;
    fake.report = reportWith(QStringLiteral("Done: 1 file patched and renamed."));
    click(runButton);
    QTRY_VERIFY(fake.callCount() == 2 && !w->runInProgress());
    QCOMPARE(fake.dryRun, false);
    QVERIFY(fake.editSeen.amp1 != 77);
    QCOMPARE(status->text(), fake.report.statusText);

    fake.report = dryReport;
    previewByKey();
    QTRY_VERIFY(fake.callCount() == 3 && !w->runInProgress());
    // The second Preview came after a real Run, and the label still tells the result of that Run
    // and not the dry run's summary.
    QCOMPARE(status->text(), QStringLiteral("Done: 1 file patched and renamed."));
}

void TestMainWindowBehaviour::runSnapshotsSelections()
{
    w->runFunction = fake.function();
    fake.report = reportWith(QStringLiteral("Done: 0 files edited."));
    // One click per box, spread over the six tabs. It ticks the boxes that start unticked and
    // unticks the two backup boxes, which start ticked; that is why backup is expected to be false
    // below.
    for (const char *name :
         {"fiveXChkbxPatchHbb", "fiveXChkbxPatchH5e", "proXChkbxPatchHrs", "desktopChkbxModifyHbs",
          "fiveChkbxBackup", "proChkbxEditSecondCab", "fiveChkbxEditInputs", "desktopChkbxEditPreToAmp",
          "fiveXChkbxPatchH3e", "threeChkbxPatchH4e", "threeChkbxBackup", "proXChkbxEditFirstMic"})
        click(QString::fromLatin1(name));
    child<QComboBox>(w.get(), QStringLiteral("proCbSecondCab"))->setCurrentIndex(17);
    child<QComboBox>(w.get(), QStringLiteral("fiveCbSourceTwo"))->setCurrentIndex(3);
    child<QComboBox>(w.get(), QStringLiteral("fiveCbGuitarInput"))->setCurrentIndex(8);
    // A position is read even where its box is not ticked.
    child<QComboBox>(w.get(), QStringLiteral("desktopCbFirstAmp"))->setCurrentIndex(51);

    // Starts from the defaults and changes what was clicked. The comparison covers the whole
    // structure, so it also proves that the untouched controls of a new window match those
    // defaults.
    pm::Selections expected;
    // Tab order 500, 500X, Desktop, Pro, ProX; sources in each tab's order; kinds e, b, s.
    expected.tabs[1].convert[1][1] = true; // 500X tab, Desktop bundles
    // The first index is the place of the source in that tab's order, which leaves the tab's own
    // model out; the second is the kind. On the 500X tab, source 0 is the HD 500 and kind 0 its
    // presets.
    expected.tabs[1].convert[0][0] = true; // 500X tab, HD 500 presets
    expected.tabs[4].convert[3][2] = true; // ProX tab, Pro setlists
    expected.tabs[2].modify[2] = true;
    expected.tabs[0].backup = false;
    // The six edit boxes count first amp, cab, mic, then second amp, cab, mic, so index 4 is the
    // second cab; the first mic further down is index 2.
    expected.tabs[3].editChecked[4] = true;
    expected.tabs[3].editPosition[4] = 17;
    expected.tabs[0].inputsChecked = true;
    expected.tabs[0].source2Position = 3;
    expected.tabs[0].impedancePosition = 8;
    expected.tabs[2].preToAmp = true;
    expected.tabs[1].translate = true;
    expected.tabs[4].editChecked[2] = true;
    // The position is expected although editChecked[0] of the same tab stays false, since the
    // snapshot takes positions and ticks independently.
    expected.tabs[2].editPosition[0] = 51;
    expected.threePatchH4e = true;
    expected.threeBackup = false;

    click(QStringLiteral("desktopBtnRun"));
    // The snapshot is taken when Run is pressed.
    QTRY_VERIFY(!w->runInProgress());
    QCOMPARE(fake.callCount(), 1);
    QVERIFY(fake.selections == expected);
    QCOMPARE(fake.editSeen, pm::EditSelection{});

    // The edit and input state is the window's and lives on to the next Run.
    click(QStringLiteral("fiveBtnRun"));
    QTRY_VERIFY(!w->runInProgress());
    QCOMPARE(fake.callCount(), 2);
    // The 77 written by the first Run comes back in the second, started from another tab. After a
    // dry run it would not.
    QCOMPARE(int(fake.editSeen.amp1), 77);
}

void TestMainWindowBehaviour::runBlocksInputAndShowsProgress()
{
    QSemaphore &firstGate = fake.firstGateSemaphore;
    QSemaphore &secondGate = fake.secondGateSemaphore;
    // Two gates split the Run in two: before the first, nothing has been reported and the dialog's
    // delay can be measured; between them, the progress stands still at 1 of 4 and can be read.
    fake.firstGate = &firstGate;
    fake.secondGate = &secondGate;
    fake.report = reportWith(QStringLiteral("Done: 4 files patched and renamed. Backup created."));
    w->runFunction = fake.function();
    int asked = 0;
    w->directoryChooser = [&](QWidget *, const QString &, const QString &) {
        ++asked;
        return QStringLiteral("/tmp");
    };
    QTemporaryDir dir;
    w->onTextEdit(dir.path());

    QElapsedTimer clock;
    // Started before the click, so the time measured counts from the press of the button and
    // cannot come out shorter than the real delay.
    clock.start();
    click(QStringLiteral("proBtnRun"));
    QVERIFY(w->runInProgress());
    auto *progress = child<QProgressDialog>(w.get(), QStringLiteral("runProgress"));
    QVERIFY(progress);
    ShowWatcher shown(clock);
    // The filter is installed after the Run has started and would miss an earlier showing, so a
    // dialog that is visible already is noted here with the present time.
    shown.shownAt = progress->isVisible() ? clock.elapsed() : -1;
    progress->installEventFilter(&shown);

    // No other input reaches the window while the Run goes on.
    click(QStringLiteral("fiveXBtnRun"));
    click(QStringLiteral("threeBtnbrowse"));
    click(QStringLiteral("proChkbxModifyHre"));
    auto *field = child<QLineEdit>(w.get(), QStringLiteral("proLeDirectoryChoser"));
    showTabOf(field);
    QTest::keyClicks(field, QStringLiteral("xyz"));
    QCOMPARE(asked, 0);
    QVERIFY(!child<QCheckBox>(w.get(), QStringLiteral("proChkbxModifyHre"))->isChecked());
    QVERIFY(field->text().isEmpty());
    QCOMPARE(w->chosenDirectory().path(), dir.path());

    // The progress dialog waits about half a second before it shows.
    QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 5000);
    // The limit is 50 ms below the 500 ms delay, since timers may fire a little early. There is no
    // upper limit except the 5 seconds of the wait, so a slow machine does not fail.
    QVERIFY2(shown.shownAt >= 450, qPrintable(QString::number(shown.shownAt)));
    firstGate.release();
    QTRY_COMPARE(progress->labelText(), QStringLiteral("1 of 4 files done."));
    QCOMPARE(progress->value(), 1);
    QCOMPARE(progress->maximum(), 4);

    secondGate.release();
    QTRY_VERIFY(!w->runInProgress());
    QVERIFY(!progress->isVisible());
    QCOMPARE(fake.callCount(), 1);
    QCOMPARE(child<QLabel>(w.get(), QStringLiteral("proLbAfterRun"))->text(), fake.report.statusText);

    // Input is taken again.
    click(QStringLiteral("proChkbxModifyHre"));
    QVERIFY(child<QCheckBox>(w.get(), QStringLiteral("proChkbxModifyHre"))->isChecked());
}

void TestMainWindowBehaviour::closeDuringRunAsksAndWaitsForEnd()
{
    QSemaphore &gate = fake.secondGateSemaphore;
    fake.secondGate = &gate;
    fake.report = reportWith(QStringLiteral("Done: 0 files translated. Backup created."));
    w->runFunction = fake.function();
    click(QStringLiteral("threeBtnRun"));
    QVERIFY(w->runInProgress());
    // The window refuses this close but remembers it. The call returns although the question is
    // open, so the question does not block, and the test can let the Run end behind it.
    w->close();
    QVERIFY(w->isVisible());
    // The window asks whether to cancel the Run; a Run that ends before the answer leaves nothing to
    // cancel, and the close goes ahead.
    auto *question = child<QMessageBox>(w.get(), QStringLiteral("closeQuestion"));
    QVERIFY(question && question->isVisible());
    QVERIFY(!fake.cancelSeen());
    gate.release();
    // Nobody answered the question: the end of the Run itself closes the window. That no cancel
    // was requested shows that closing alone does not stop the work.
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!w->runInProgress());
    QVERIFY(!fake.cancelSeen());
    QTRY_VERIFY(!child<QMessageBox>(w.get(), QStringLiteral("closeQuestion")));
    QCOMPARE(child<QLabel>(w.get(), QStringLiteral("threeLbAfterRun"))->text(), fake.report.statusText);
}

void TestMainWindowBehaviour::failuresNoteAndList_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("note");
    // The note has to use the singular for one file and the plural for more.
    QTest::newRow("one") << 1 << QStringLiteral("1 file could not be changed.");
    QTest::newRow("three") << 3 << QStringLiteral("3 files could not be changed.");
}

void TestMainWindowBehaviour::failuresNoteAndList()
{
    QFETCH(int, failures);
    QFETCH(QString, note);
    w->runFunction = fake.function();
    fake.report = reportWith(QStringLiteral("Done: 3 files edited. Backup created."), failures);
    click(QStringLiteral("fiveBtnRun"));
    QTRY_VERIFY(!w->runInProgress());

    auto *label = child<QLabel>(w.get(), QStringLiteral("fiveLbAfterRun"));
    QCOMPARE(label->textFormat(), Qt::RichText);
    QCOMPARE(plainText(label->text()), QStringLiteral("Done: 3 files edited. Backup created. ") + note);
    QVERIFY(label->text().contains(QLatin1String("<a href=")));
    // The list is made when the link is followed, so a Run with failures does not open a window by
    // itself.
    QVERIFY(w->findChildren<QTreeWidget *>(QStringLiteral("failureList")).isEmpty());

    Q_EMIT label->linkActivated(QStringLiteral("#failures"));
    auto *list = child<QTreeWidget>(w.get(), QStringLiteral("failureList"));
    QVERIFY(list);
    QVERIFY(list->window()->isVisible());
    QCOMPARE(list->topLevelItemCount(), failures);
    for (int i = 0; i < failures; ++i) {
        // The rows keep the order of the report, with the path in the first column and the reason
        // in the second.
        QCOMPARE(list->topLevelItem(i)->text(0), fake.report.failures[i].path);
        QCOMPARE(list->topLevelItem(i)->text(1), fake.report.failures[i].reason);
    }
    list->window()->close();

    // The next Run without failures shows the bare status text.
    fake.report = reportWith(QStringLiteral("Done: 3 files edited."));
    click(QStringLiteral("fiveBtnRun"));
    QTRY_VERIFY(!w->runInProgress());
    QCOMPARE(label->text(), QStringLiteral("Done: 3 files edited."));
    // The format must go back as well as the text. Left at rich text, a later status with a
    // character such as "<" in a path would be read as markup.
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

// Supplies main() with a QApplication and runs the slots. The moc output is included after it
// because the test class, with its Q_OBJECT, is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindowBehaviour)
#include "tst_mainWindowBehaviour.moc"
