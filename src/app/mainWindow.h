// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: six tabs over one chosen directory. It turns its boxes into Selections,
// runs the tab's Run in the core off the interface thread, and shows the report in the tab's
// status label. It holds no file operation of its own.

#include "forms/tabPlan.h"
#include "run/runReport.h"
#include "run/undo.h"

#include <QDir>
#include <QFutureWatcher>
#include <QMainWindow>
#include <QPointer>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QMimeData;
class QProgressDialog;

namespace pm::ui {
class MainWindowForm;
}

namespace pm {

class LibraryActions;
class LibraryPane;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Asks for a directory: (parent, caption, starting directory) -> path, or a null string
    // when cancelled. The window starts with the toolkit's directory chooser.
    using DirectoryChooser = std::function<QString(QWidget *, const QString &, const QString &)>;
    // One Run of a tab: DeviceVariant::Hd300 stands for the HD 300 / 400 tab; a dry run (Preview)
    // writes nothing. Called on a worker thread. The window starts with runTab.
    using RunFunction = std::function<RunReport(DeviceVariant tab, const Selections &, const QString &directory,
                                                RunState &, const RunOptions &, bool dryRun)>;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    DirectoryChooser directoryChooser;
    RunFunction runFunction;

    const QDir &chosenDirectory() const { return m_chosenDirectory; }
    // Chooses a directory from outside the window (the command line), as Browse does.
    void openDirectory(const QString &path) { chooseDirectory(path); }
    // A Run, a preview or an undo (or the check before it) is under way.
    bool runInProgress() const { return m_runningTab.has_value(); }
    // File > Undo Last Run...: what the undo would do, then the dialog that asks.
    void undoLastRun();
    // The program is asked to end: what is under way is cancelled without asking (an undo, which
    // cannot stop half way, is let finish), the window closes once it has ended, and then `ended`
    // is called.
    void endForTermination(std::function<void()> ended);
    // The Library pane, shown with the presets of the file at `path` selected.
    void showInLibrary(const QString &path);
    LibraryPane *library() const { return m_library; }
    LibraryActions *libraryActions() const { return m_libraryActions; }
    // A Run of the library's setlist and bundle actions: `plan` in `directory`, a Preview when it
    // is a dry run (shown over `previewOwner`, titled `title`), reported in the current tab's status
    // line otherwise; then `ended` is called. False, and nothing started, while another job is
    // under way.
    bool startSetlistRun(const RunPlan &plan, const QString &directory, const QString &title, QWidget *previewOwner,
                         std::function<void()> ended);

public Q_SLOTS:
    void getPath();
    void runDesktop();
    void onTextEdit(QString path);
    void openDialogAbout();
    void run300();
    void run500();
    void run500X();
    void runPro();
    void runProX();
    void changePage300();
    void changePage400();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr std::size_t kTabs = 6; // the five family tabs in tab order, then HD 300 / 400
    static constexpr std::size_t kHd300Tab = 5;

    void fillComboBoxes();
    void fitToContent();
    void buildEditLists();
    void connectSignals();
    void connectFamilyTab(std::size_t index);
    void connectHd300Tab();
    void connectDirectoryField(QLineEdit *field);

    void chooseDirectory(const QString &path);
    // Writes `path` into the six directory fields (but `except`, which already shows it).
    void showDirectory(const QString &path, QLineEdit *except);
    static QString droppedDirectory(const QMimeData *mime);

    // What the worker thread is doing for the tab in m_runningTab.
    enum class Job { Run, Preview, UndoCheck, Undo };

    void startRun(std::size_t tab, Job job = Job::Run);
    // Blocks input and arms the progress dialog for a job of `tab`.
    void beginJob(std::size_t tab, Job job);
    void endJob();
    // A close asked for while a job is under way: whether to cancel it and close.
    void askToEndJob();
    // Cancels the job under way, if it can be, and closes the window once it has ended.
    void endJobAndClose();
    void dismissCloseQuestion();
    void closeIfAsked();
    // How the job about to start waits while another Run holds the directory.
    DirectoryLock::Waiting lockWaiting();
    void startUndo(bool dryRun);
    // Says in the tab's status line that the chosen path is a file, and then gives true.
    bool refusedAsFile(std::size_t tab);
    void onRunFinished();
    void onUndoFinished();
    void showUndoDialog(const UndoReport &dryRun);
    // Enables Undo Last Run once it is known whether the chosen directory holds a Run to undo.
    void refreshUndoAvailable();
    void showProgress(int done, int total);
    void setInputBlocked(bool blocked);
    void showReport(std::size_t tab, const RunReport &report);
    void showFailures(std::size_t tab);
    QLabel *statusLabel(std::size_t tab) const;
    QLineEdit *directoryField(std::size_t tab) const;

    std::unique_ptr<ui::MainWindowForm> ui;

    // State shared by every tab for the window's lifetime.
    QDir m_chosenDirectory;
    RunState m_runState;
    // The plan a preview's dry run carries out, for the tone of each file it lists.
    std::optional<RunPlan> m_previewPlan;
    // Per edit slot (1. Amp .. 2. Mic), the boxes of the five family tabs in tab order.
    std::array<std::array<QCheckBox *, 5>, 6> editChecks{};
    std::array<std::array<QComboBox *, 5>, 6> editCombos{};

    std::optional<std::size_t> m_runningTab;
    Job m_job = Job::Run;
    // A Run gets a thread of its own, so that the core's parallel work keeps the whole global pool.
    QThreadPool m_runPool;
    QFutureWatcher<RunReport> m_watcher;
    QFutureWatcher<UndoReport> m_undoWatcher;
    QFutureWatcher<bool> m_undoableWatcher; // the check behind Undo Last Run's enabled state
    QProgressDialog *m_progress = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancelRequested; // of the job in progress
    QString m_jobDirectory;
    bool m_showingDirectory = false;
    std::array<QList<Failure>, kTabs> m_failures;
    bool m_closeWhenDone = false;
    QMessageBox *m_closeQuestion = nullptr; // while it asks whether to cancel the job and close
    std::function<void()> m_terminationEnded; // set once the program is asked to end
    LibraryPane *m_library = nullptr;
    LibraryActions *m_libraryActions = nullptr;
    // Of the setlist Run under way: the Preview's title and the window it is shown over.
    std::optional<QString> m_setlistTitle;
    QPointer<QWidget> m_previewOwner;
    std::function<void()> m_setlistEnded;
};

} // namespace pm
