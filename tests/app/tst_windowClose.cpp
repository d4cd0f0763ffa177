// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window, quitting it and ending its process by a signal while a Run of the core is
// under way. The Run is held after one of its files until the test lets it go on, so the close
// always comes in the middle of it.

#include "app/mainWindow.h"
#include "app/windowTermination.h"
#include "app_support.h"
#include "otherRun.h"
#include "process/termination.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMutex>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

using namespace apptest;

namespace {

using Files = QMap<QString, QByteArray>; // relative path -> bytes

// Two conversion steps on the HD 500 tab: the HD 500X presets, then the HD Desktop presets (or the
// other way round). The Run is held in the second one, after the first has been put in place.
constexpr int kPerKind = 60;
constexpr int kHoldAt = kPerKind + kPerKind / 2;
const QStringList kTicks{QStringLiteral("fiveChkbxPatch5xe"), QStringLiteral("fiveChkbxPatchHbe")};

Files originals()
{
    Files files;
    for (int i = 0; i < kPerKind; ++i) {
        files.insert(QStringLiteral("X%1.5xe").arg(i, 3, 10, QLatin1Char('0')), familyFile('e', kHd500X, 1, quint8(i % 3)));
        files.insert(QStringLiteral("D%1.hbe").arg(i, 3, 10, QLatin1Char('0')), familyFile('e', kDesktop, 2, quint8(i % 3)));
    }
    return files;
}

bool writeAll(const QString &root, const Files &files)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!writeFile(QDir(root).filePath(it.key()), it.value()))
            return false;
    }
    return true;
}

// Every file under `root`, hidden ones included.
Files snapshot(const QString &root)
{
    Files files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return files;
}

// The files a Run works on, without the journal of the directory's Runs.
Files withoutJournal(Files files)
{
    for (auto it = files.begin(); it != files.end();) {
        if (it.key().startsWith(QLatin1String(".patchmorph/")))
            it = files.erase(it);
        else
            ++it;
    }
    return files;
}

// The names of the project's temporary files (".pm-" and 12 letters and digits, or an older form
// with ".pm-" inside) anywhere under `root`.
QStringList temporaryFiles(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().contains(QLatin1String(".pm-")))
            found << QDir(root).relativeFilePath(path);
    }
    return found;
}

// The name a converted file takes on the HD 500 tab.
QString convertedName(const QString &name)
{
    return name.section(u'.', 0, 0) + QStringLiteral(".h5e");
}

// Empty when every original is either untouched under its name, or wholly converted under its new
// name (with its backup), and nothing else is there; otherwise what is wrong. `converted` and
// `untouched` count the two.
QString oldOrWhollyNew(const Files &before, const Files &reference, const Files &after, int &converted, int &untouched)
{
    converted = untouched = 0;
    QStringList wrong;
    Files rest = withoutJournal(after);
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QString &name = it.key();
        const QString newName = convertedName(name);
        const QString backup = QStringLiteral("backup/") + name;
        if (rest.contains(name) && !rest.contains(newName)) {
            if (rest.take(name) != it.value())
                wrong << name + QStringLiteral(" changed in place");
            ++untouched;
        } else if (rest.contains(newName) && !rest.contains(name)) {
            if (rest.take(newName) != reference.value(newName))
                wrong << newName + QStringLiteral(" is not the whole conversion");
            if (rest.take(backup) != it.value())
                wrong << backup + QStringLiteral(" is not the original");
            ++converted;
        } else {
            wrong << name + QStringLiteral(": neither old nor new");
        }
    }
    for (auto it = rest.begin(); it != rest.end(); ++it) {
        if (!(it.key().startsWith(QLatin1String("backup/")) && before.contains(it.key().mid(7))))
            wrong << it.key() + QStringLiteral(" should not be there");
    }
    return wrong.join(QStringLiteral("; "));
}

void tickAll(pm::MainWindow &window)
{
    child<QTabWidget>(&window, QStringLiteral("tabWidget"))->setCurrentIndex(0);
    for (const QString &name : kTicks) {
        auto *box = child<QCheckBox>(&window, name);
        if (box)
            box->setChecked(true);
    }
}

// The core's Run, held after file `holdAt` until `gate` lets it go on (or, with `untilCancelled`,
// until the window cancels it), and its report kept.
struct HeldRun {
    int holdAt = kHoldAt;
    bool untilCancelled = false;
    QSemaphore reached;
    QSemaphore gate;
    QMutex mutex;
    std::optional<pm::RunReport> report;
    std::function<void()> onHeld; // called on the Run's thread once it is held

    pm::MainWindow::RunFunction function()
    {
        return [this](pm::DeviceVariant tab, const pm::Selections &selections, const QString &directory,
                      pm::RunState &state, const pm::RunOptions &options, bool dryRun) {
            pm::RunOptions held = options;
            held.progress = [this, inner = options.progress, cancel = options.cancelRequested](int done, int total) {
                if (inner)
                    inner(done, total);
                if (done != holdAt)
                    return;
                if (onHeld)
                    onHeld();
                reached.release();
                if (!untilCancelled) {
                    gate.acquire();
                    return;
                }
                for (int i = 0; i < 6000 && !cancel(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            };
            pm::RunReport r = pm::runTab(tab, selections, directory, state, held, dryRun);
            QMutexLocker lock(&mutex);
            report = r;
            return r;
        };
    }
    std::optional<pm::RunReport> result()
    {
        QMutexLocker lock(&mutex);
        return report;
    }
};

// What the whole Run makes of the originals, for comparing with what a stopped one left.
Files wholeRun(const Files &files)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !writeAll(dir.path(), files))
        return {};
    pm::MainWindow window;
    window.openDirectory(dir.path());
    tickAll(window);
    window.run500();
    for (int i = 0; i < 6000 && window.runInProgress(); ++i)
        QTest::qWait(10);
    return withoutJournal(snapshot(dir.path()));
}

QMessageBox *closeQuestion(QWidget *window)
{
    auto *box = child<QMessageBox>(window, QStringLiteral("closeQuestion"));
    return box && box->isVisible() ? box : nullptr;
}

QString plain(QString text)
{
    return text.remove(u'&');
}

// The window process of the signal tests: the window on DIR, as the program's main starts it, with
// a Run of the HD 500 tab held until it is cancelled ("run") or no Run at all ("idle").
int windowProcess(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool run = qstrcmp(argv[2], "run") == 0;
    HeldRun held;
    held.untilCancelled = true;
    held.onHeld = [] {
        std::fputs("held\n", stdout);
        std::fflush(stdout);
    };
    int status = 0;
    {
        pm::MainWindow window;
        window.openDirectory(QString::fromLocal8Bit(argv[3]));
        window.runFunction = held.function();
        window.show();
        QTimer::singleShot(0, &window, [&window, run] {
            if (run) {
                tickAll(window);
                window.run500();
            } else {
                std::fputs("idle\n", stdout);
                std::fflush(stdout);
            }
        });
        status = pm::execHandlingTermination(window);
    }
    if (const std::optional<pm::RunReport> report = held.result())
        std::printf("status: %s\n", qPrintable(report->statusText));
    std::fflush(stdout);
    if (pm::terminationRequested())
        pm::endByTermination();
    return status;
}

} // namespace

class TestWindowClose : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void closeDuringRun_data();
    void closeDuringRun();
    void closeWhileWaitingForAnotherRun();
    void closeDuringUndo_data();
    void closeDuringUndo();
    void terminationWhileAsking();
    void signalToTheWindowProcess_data();
    void signalToTheWindowProcess();

private:
    // Starts the Run (or the Preview) of the HD 500 tab and waits until it is held.
    void startHeld(const QString &button);
    void askToClose(const QString &how);
    // Every file is old or wholly new, `converted` of them new and, when given, `untouched` old.
    void verifyConverted(int converted, std::optional<int> untouched = std::nullopt);

    Files m_originals;
    Files m_reference;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<pm::MainWindow> w;
    std::unique_ptr<HeldRun> m_run;
};

void TestWindowClose::initTestCase()
{
    m_originals = originals();
    m_reference = wholeRun(m_originals);
    QCOMPARE(m_reference.size(), 4 * kPerKind); // every file converted, with its backup
}

void TestWindowClose::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeAll(m_dir->path(), m_originals));
    m_run = std::make_unique<HeldRun>();
    w = std::make_unique<pm::MainWindow>();
    w->runFunction = m_run->function();
    w->openDirectory(m_dir->path());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestWindowClose::cleanup()
{
    if (w && w->runInProgress()) {
        m_run->gate.release(1000);
        QTRY_VERIFY_WITH_TIMEOUT(!w->runInProgress(), 60000);
    }
    w.reset();
    m_run.reset();
    m_dir.reset();
}

void TestWindowClose::startHeld(const QString &button)
{
    tickAll(*w);
    auto *b = child<QAbstractButton>(w.get(), button);
    QVERIFY2(b, qPrintable(button));
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(w->runInProgress());
    QVERIFY(m_run->reached.tryAcquire(1, 60000));
}

void TestWindowClose::askToClose(const QString &how)
{
    auto *progress = child<QProgressDialog>(w.get(), QStringLiteral("runProgress"));
    QVERIFY(progress);
    QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 5000);
    // No modal window stands over the main window: the toolkit would drop the window manager's close.
    QCOMPARE(QGuiApplication::modalWindow(), nullptr);
    if (how == QLatin1String("window manager")) {
        // The close takes the path of the window manager's.
        QVERIFY(w->windowHandle());
        w->windowHandle()->close();
    } else if (how == QLatin1String("Ctrl+Q")) {
        // Pressed while the progress dialog has the focus.
        QApplication::setActiveWindow(progress);
        QTRY_VERIFY(progress->isActiveWindow());
        QTest::keyClick(progress, Qt::Key_Q, Qt::ControlModifier);
    } else {
        // File > Quit, by the mouse: the menu bar is the part of the window that takes input.
        QApplication::setActiveWindow(w.get());
        auto *bar = child<QMenuBar>(w.get(), QStringLiteral("menuBar"));
        auto *file = child<QMenu>(w.get(), QStringLiteral("menuDatei"));
        QVERIFY(bar && file);
        QVERIFY(!child<QAction>(w.get(), QStringLiteral("actionOpen"))->isEnabled());
        QVERIFY(!child<QAction>(w.get(), QStringLiteral("actionUndo"))->isEnabled());
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file->menuAction()).center());
        QTRY_VERIFY(file->isVisible());
        auto *quit = child<QAction>(w.get(), QStringLiteral("actionClose"));
        QTest::mouseClick(file, Qt::LeftButton, Qt::NoModifier, file->actionGeometry(quit).center());
    }
}

void TestWindowClose::closeDuringRun_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("how");    // "window manager", "Ctrl+Q" or "File > Quit"
    QTest::addColumn<bool>("endIt");     // the answer
    QTest::addColumn<QString>("job");    // the job the question names
    QTest::addColumn<QString>("endText"); // its button that ends the job

    QTest::newRow("Run, window manager, keep") << "fiveBtnRun" << "window manager" << false << "A Run"
                                               << "Cancel the Run and Close";
    QTest::newRow("Run, window manager, cancel") << "fiveBtnRun" << "window manager" << true << "A Run"
                                                 << "Cancel the Run and Close";
    QTest::newRow("Run, Ctrl+Q, cancel") << "fiveBtnRun" << "Ctrl+Q" << true << "A Run" << "Cancel the Run and Close";
    QTest::newRow("Run, File > Quit, keep") << "fiveBtnRun" << "File > Quit" << false << "A Run"
                                            << "Cancel the Run and Close";
    QTest::newRow("Preview, window manager, cancel") << "fiveBtnPreview" << "window manager" << true << "A Preview"
                                                     << "Cancel the Preview and Close";
}

void TestWindowClose::closeDuringRun()
{
    QFETCH(QString, button);
    QFETCH(QString, how);
    QFETCH(bool, endIt);
    QFETCH(QString, job);
    QFETCH(QString, endText);
    const bool preview = button.contains(QLatin1String("Preview"));
    startHeld(button);
    askToClose(how);

    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = closeQuestion(w.get())));
    QVERIFY(w->isVisible());
    QVERIFY2(box->text().startsWith(job + QStringLiteral(" is under way in ")), qPrintable(box->text()));
    QVERIFY2(box->text().contains(QDir::toNativeSeparators(m_dir->path())), qPrintable(box->text()));
    auto *end = child<QPushButton>(box, QStringLiteral("endJobButton"));
    auto *keep = child<QPushButton>(box, QStringLiteral("keepJobButton"));
    QVERIFY(end && keep);
    QCOMPARE(plain(end->text()), endText);
    QCOMPARE(plain(keep->text()), QStringLiteral("Keep Running"));
    QCOMPARE(box->defaultButton(), keep);
    // The question is answered from the event loop, as a person would.
    QTimer::singleShot(0, box, [box, endIt] {
        QTest::mouseClick(endIt ? child<QPushButton>(box, QStringLiteral("endJobButton"))
                                : child<QPushButton>(box, QStringLiteral("keepJobButton")),
                          Qt::LeftButton);
    });
    QTRY_VERIFY(!closeQuestion(w.get()));
    QVERIFY(w->runInProgress());
    QVERIFY(w->isVisible()); // until the Run has ended
    m_run->gate.release(1000);
    QTRY_VERIFY_WITH_TIMEOUT(!w->runInProgress(), 60000);
    const std::optional<pm::RunReport> report = m_run->result();
    QVERIFY(report);
    QCOMPARE(temporaryFiles(m_dir->path()), QStringList());

    if (!endIt) {
        // Nothing changed: the Run finished with its usual status and the window stays.
        QTest::qWait(100);
        QVERIFY(w->isVisible());
        QVERIFY(!report->cancelled);
        QCOMPARE(child<QLabel>(w.get(), QStringLiteral("fiveLbAfterRun"))->text(),
                 QStringLiteral("Done: %1 files patched and renamed. Backup created.").arg(2 * kPerKind));
        verifyConverted(2 * kPerKind);
        return;
    }
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(report->cancelled);
    QVERIFY2(report->statusText.startsWith(QLatin1String("Cancelled: ")), qPrintable(report->statusText));
    QVERIFY(!child<QTreeWidget>(w.get(), QStringLiteral("previewList")));
    if (preview) {
        QCOMPARE(snapshot(m_dir->path()), m_originals);
        return;
    }
    // The step put in place before the close stays; the one in hand is dropped whole.
    verifyConverted(kPerKind, kPerKind);
}

void TestWindowClose::verifyConverted(int expectedConverted, std::optional<int> expectedUntouched)
{
    int converted = 0;
    int untouched = 0;
    const QString wrong = oldOrWhollyNew(m_originals, m_reference, snapshot(m_dir->path()), converted, untouched);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(converted, expectedConverted);
    if (expectedUntouched)
        QCOMPARE(untouched, *expectedUntouched);
}

void TestWindowClose::closeWhileWaitingForAnotherRun()
{
    fx::OtherRun other(m_dir->path());
    QVERIFY(other.ready());
    tickAll(*w);
    w->run500();
    auto *progress = child<QProgressDialog>(w.get(), QStringLiteral("runProgress"));
    QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 5000);
    QTRY_COMPARE(progress->labelText(),
                 QStringLiteral("Waiting for another Run on %1...").arg(QDir::toNativeSeparators(m_dir->path())));
    w->windowHandle()->close();
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = closeQuestion(w.get())));
    QTest::mouseClick(child<QPushButton>(box, QStringLiteral("endJobButton")), Qt::LeftButton);
    // The wait is given up while the other Run still holds the directory.
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 5000);
    QVERIFY(!w->runInProgress());
    QVERIFY(other.ready());
    QCOMPARE(snapshot(m_dir->path()), m_originals);
    QVERIFY2(m_run->result()->statusText.contains(QLatin1String("cancelled while waiting")),
             qPrintable(m_run->result()->statusText));
}

void TestWindowClose::closeDuringUndo_data()
{
    QTest::addColumn<bool>("endIt");
    QTest::newRow("keep open") << false;
    QTest::newRow("close when it has ended") << true;
}

void TestWindowClose::closeDuringUndo()
{
    QFETCH(bool, endIt);
    m_run->holdAt = -1;
    tickAll(*w);
    w->run500();
    QTRY_VERIFY_WITH_TIMEOUT(!w->runInProgress(), 60000);
    const Files afterRun = snapshot(m_dir->path());
    auto *undo = child<QAction>(w.get(), QStringLiteral("actionUndo"));
    QTRY_VERIFY_WITH_TIMEOUT(undo->isEnabled(), 10000);
    undo->trigger();
    QDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = child<QDialog>(w.get(), QStringLiteral("undoDialog"))) && dialog->isVisible(),
                             30000);
    // Another Run takes the directory first, so the undo is under way while it waits.
    auto other = std::make_unique<fx::OtherRun>(m_dir->path());
    QVERIFY(other->ready());
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("undoButton")), Qt::LeftButton);
    QTRY_VERIFY(w->runInProgress());
    w->windowHandle()->close();
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = closeQuestion(w.get())));
    QVERIFY2(box->text().startsWith(QLatin1String("An undo is under way in ")), qPrintable(box->text()));
    auto *end = child<QPushButton>(box, QStringLiteral("endJobButton"));
    QCOMPARE(plain(end->text()), QStringLiteral("Close When the Undo Has Ended"));
    QCOMPARE(plain(child<QPushButton>(box, QStringLiteral("keepJobButton"))->text()), QStringLiteral("Keep Open"));
    QTest::mouseClick(endIt ? end : child<QPushButton>(box, QStringLiteral("keepJobButton")), Qt::LeftButton);
    QTRY_VERIFY(!closeQuestion(w.get()));
    if (endIt) {
        // An undo that has not started yet gives up its wait; nothing is undone.
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 5000);
        QVERIFY(!w->runInProgress());
        QCOMPARE(snapshot(m_dir->path()), afterRun);
        return;
    }
    QTest::qWait(200);
    QVERIFY(w->runInProgress());
    other.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!w->runInProgress(), 30000);
    QVERIFY(w->isVisible());
    const QString status = child<QLabel>(w.get(), QStringLiteral("fiveLbAfterRun"))->text();
    QVERIFY2(status.startsWith(QLatin1String("Undone: ")), qPrintable(status));
    QCOMPARE(withoutJournal(snapshot(m_dir->path())).keys().filter(QRegularExpression(QStringLiteral("^[^/]*$"))),
             m_originals.keys());
}

void TestWindowClose::terminationWhileAsking()
{
    startHeld(QStringLiteral("fiveBtnRun"));
    askToClose(QStringLiteral("window manager"));
    QTRY_VERIFY(closeQuestion(w.get()));
    int ended = 0;
    w->endForTermination([&ended] { ++ended; });
    // The question is taken away; the Run is cancelled without asking and the window waits for it.
    QVERIFY(!closeQuestion(w.get()));
    QVERIFY(w->isVisible());
    QCOMPARE(ended, 0);
    m_run->gate.release(1000);
    QTRY_VERIFY_WITH_TIMEOUT(!w->runInProgress(), 60000);
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(ended, 1);
    QVERIFY(m_run->result()->cancelled);
    QCOMPARE(temporaryFiles(m_dir->path()), QStringList());
    // Asked again, it does not end twice.
    w->endForTermination([&ended] { ++ended; });
    QCOMPARE(ended, 1);
}

void TestWindowClose::signalToTheWindowProcess_data()
{
    QTest::addColumn<QString>("mode"); // "run" or "idle"
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM during a Run") << "run" << SIGTERM;
    QTest::newRow("SIGINT during a Run") << "run" << SIGINT;
    QTest::newRow("SIGHUP during a Run") << "run" << SIGHUP;
    QTest::newRow("SIGTERM with no Run") << "idle" << SIGTERM;
}

void TestWindowClose::signalToTheWindowProcess()
{
    QFETCH(QString, mode);
    QFETCH(int, signal);
    w.reset();
    QProcess window;
    window.setProcessChannelMode(QProcess::SeparateChannels);
    window.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--window"), mode, m_dir->path()});
    QVERIFY(window.waitForStarted());
    QByteArray out;
    const QByteArray ready = mode == QLatin1String("run") ? "held\n" : "idle\n";
    for (int i = 0; i < 600 && !out.contains(ready) && window.state() == QProcess::Running; ++i) {
        window.waitForReadyRead(100);
        out += window.readAllStandardOutput();
    }
    QVERIFY2(out.contains(ready), out.constData());
    QCOMPARE(::kill(pid_t(window.processId()), signal), 0);
    QVERIFY(window.waitForFinished(60000));
    out += window.readAllStandardOutput();

    // It ends by the signal, as it would without the handler, once the Run has ended.
    QCOMPARE(window.exitStatus(), QProcess::CrashExit);
    QCOMPARE(window.exitCode(), signal);
    QCOMPARE(temporaryFiles(m_dir->path()), QStringList());
    if (mode == QLatin1String("idle")) {
        QCOMPARE(snapshot(m_dir->path()), m_originals);
        return;
    }
    QVERIFY2(out.contains("status: Cancelled: "), out.constData());
    verifyConverted(kPerKind, kPerKind);
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--window") == 0)
        return windowProcess(argc, argv);
    QApplication app(argc, argv);
    TestWindowClose test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowClose.moc"
