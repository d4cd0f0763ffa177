// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainWindow.h"

#include "app/accessibleComboBox.h"
#include "app/dialogAbout.h"
#include "app/failureListWindow.h"
#include "app/formSelections.h"
#include "app/libraryActions.h"
#include "app/libraryPane.h"
#include "app/mainWindowForm.h"
#include "app/previewWindow.h"
#include "app/undoDialog.h"
#include "app/windowPlacement.h"
#include "fs/fileNames.h"
#include "model/catalogue.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace pm {

namespace {

using ui::ModifyRole;

QString trMain(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// Height kept free for the window manager's title bar and the desktop's panels.
constexpr int kWindowFrameAllowance = 64;

// A Run that lasts longer than this shows a progress dialog.
constexpr int kProgressDelayMs = 500;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Whether File > Undo Last Run... has something to work on: the newest Run that is neither undone
// nor an undo, or a journal newer than it that cannot be read (the undo then says why it refuses).
bool hasRunToUndo(const QString &directory)
{
    for (const HistoryEntry &entry : history(directory)) {
        if (!entry.problem.isEmpty() || (!entry.undone && entry.undoes == 0))
            return true;
    }
    return false;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags())
    , directoryChooser([](QWidget *owner, const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(owner, caption, start);
    })
    , runFunction([](DeviceVariant tab, const Selections &selections, const QString &directory, RunState &state,
                     const RunOptions &options, bool dryRun) {
        return runTab(tab, selections, directory, state, options, dryRun);
    })
    , ui(std::make_unique<ui::MainWindowForm>())
{
    installAccessibleComboBoxes();
    ui->setupUi(this);
    // The icon installed with the program's desktop entry, where the icon theme has it.
    if (const QIcon icon = QIcon::fromTheme(QGuiApplication::desktopFileName()); !icon.isNull())
        setWindowIcon(icon);
    fillComboBoxes();
    buildEditLists();
    connectSignals();
    fitToContent();

    m_runPool.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &MainWindow::onRunFinished);
    connect(&m_undoWatcher, &QFutureWatcherBase::finished, this, &MainWindow::onUndoFinished);
    // While a job is under way Undo Last Run stays disabled; the check is made again when it ends.
    connect(&m_undoableWatcher, &QFutureWatcherBase::finished, this,
            [this] { ui->actionUndo->setEnabled(!m_runningTab && m_undoableWatcher.result()); });
    setAcceptDrops(true);
    // An empty field stands for the directory the program was started in: its hint names it.
    const QString startDirectory = shownName(QDir::toNativeSeparators(QDir::currentPath()));
    for (std::size_t tab = 0; tab < kTabs; ++tab) {
        QLineEdit *field = directoryField(tab);
        field->setPlaceholderText(trMain("%1 (empty: %2)").arg(field->placeholderText(), startDirectory));
        // A directory dropped onto a directory field chooses it, as anywhere else on the window,
        // instead of being typed into that one field.
        field->installEventFilter(this);
        QLabel *label = statusLabel(tab);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(label, &QLabel::linkActivated, this, [this, tab] { showFailures(tab); });
    }
    m_library = attachLibraryPane(this, ui->tabWidget);
    m_library->setDirectory(m_chosenDirectory.path());
    m_libraryActions = new LibraryActions(this, m_library);
    ui->menuBar->insertMenu(ui->menuHelp->menuAction(), m_libraryActions->menu());
    refreshUndoAvailable();
}

MainWindow::~MainWindow()
{
    if (m_runningTab) {
        m_watcher.waitForFinished();
        m_undoWatcher.waitForFinished();
        setInputBlocked(false);
    }
    m_undoableWatcher.waitForFinished();
}

void MainWindow::fillComboBoxes()
{
    // Inputs first, then amps, cabs and mics; all 45 start at position 0 and disabled.
    for (const ui::FamilyTabWidgets &tab : ui->family) {
        const InputFamily inputs = variantInfo(tab.table->variant).inputFamily;
        const std::array<std::pair<ModifyRole, const QStringList *>, 3> inputLists{{
            {ModifyRole::SourceOne, &catalogue::source1List(inputs)},
            {ModifyRole::SourceTwo, &catalogue::source2List(inputs)},
            {ModifyRole::GuitarInput, &catalogue::guitarInZList()},
        }};
        for (const auto &[role, list] : inputLists) {
            QComboBox *combo = tab.modifyCombo(role);
            combo->addItems(*list);
            combo->setCurrentIndex(0);
            combo->setEnabled(false);
        }
    }
    const std::array<const QStringList *, 6> slotLists{&catalogue::ampList(), &catalogue::cabList(),
                                                       &catalogue::micList(), &catalogue::ampList(),
                                                       &catalogue::cabList(), &catalogue::micList()};
    for (const ui::FamilyTabWidgets &tab : ui->family) {
        for (std::size_t slot = 0; slot < slotLists.size(); ++slot) {
            QComboBox *combo = tab.modifyCombo(ui::editSlotRoles()[slot].combo);
            combo->addItems(*slotLists[slot]);
            combo->setCurrentIndex(0);
            combo->setEnabled(false);
        }
    }
    // The effect-mapping boxes of the HD 300 / 400 tab stay enabled.
    for (const ui::EffectMappingCombo &mapping : ui->hd300.mappingCombos) {
        mapping.combo->addItems(mapping.page->hd400 ? catalogue::effectListHd400() : catalogue::effectListHd300());
        mapping.combo->setCurrentIndex(mapping.row->start);
    }
}

void MainWindow::fitToContent()
{
    // The form's own size, grown so that every scroll area shows its whole content, as far as the
    // screen has room; where it has not, the areas share the height and scroll.
    int extra = 0;
    for (const ui::FamilyTabWidgets &tab : ui->family) {
        int tabExtra = 0;
        for (QScrollArea *area : tab.page->findChildren<QScrollArea *>()) {
            const int whole = area->widget()->sizeHint().height() + 2 * area->frameWidth();
            tabExtra += std::max(0, std::min(whole, area->maximumHeight()) - area->sizeHint().height());
        }
        extra = std::max(extra, tabExtra);
    }
    QSize wanted = sizeHint() + QSize(0, extra);
    if (const QScreen *shown = screen()) {
        // Leave room for the title bar and panels the window manager adds.
        const QSize room = shown->availableGeometry().size() - QSize(0, kWindowFrameAllowance);
        wanted = wanted.boundedTo(room);
    }
    resize(wanted.expandedTo(size()));
}

void MainWindow::buildEditLists()
{
    for (std::size_t slot = 0; slot < editChecks.size(); ++slot) {
        for (std::size_t tab = 0; tab < ui->family.size(); ++tab) {
            editChecks[slot][tab] = ui->family[tab].modifyCheck(ui::editSlotRoles()[slot].check);
            editCombos[slot][tab] = ui->family[tab].modifyCombo(ui::editSlotRoles()[slot].combo);
        }
    }
}

void MainWindow::connectSignals()
{
    connect(ui->actionOpen, &QAction::triggered, this, &MainWindow::getPath);
    connect(ui->actionUndo, &QAction::triggered, this, &MainWindow::undoLastRun);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::openDialogAbout);
    connect(ui->actionClose, &QAction::triggered, this, &QWidget::close);
    // Tab order of the family: HD 500, HD 500X, HD Desktop, HD Pro, HD ProX.
    connectFamilyTab(2);
    connectHd300Tab();
    connectFamilyTab(0);
    connectFamilyTab(1);
    connectFamilyTab(3);
    connectFamilyTab(4);
}

void MainWindow::connectFamilyTab(std::size_t index)
{
    static constexpr std::array<void (MainWindow::*)(), 5> kRunSlots{
        &MainWindow::run500, &MainWindow::run500X, &MainWindow::runDesktop, &MainWindow::runPro, &MainWindow::runProX};
    const ui::FamilyTabWidgets &tab = ui->family[index];
    connect(tab.browse, &QPushButton::clicked, this, &MainWindow::getPath);
    connect(tab.run, &QPushButton::clicked, this, kRunSlots[index]);
    connect(tab.preview, &QPushButton::clicked, this, [this, index] { startRun(index, Job::Preview); });
    connectDirectoryField(tab.directory);
    // The state of a box, however it was changed (mouse, keyboard, an assistive tool's toggle),
    // decides whether its combo boxes can be used.
    for (const ui::EditSlotRoles &slot : ui::editSlotRoles())
        connect(tab.modifyCheck(slot.check), &QCheckBox::toggled, tab.modifyCombo(slot.combo), &QWidget::setEnabled);
    for (ModifyRole role : {ModifyRole::SourceOne, ModifyRole::SourceTwo, ModifyRole::GuitarInput})
        connect(tab.modifyCheck(ModifyRole::EditInputs), &QCheckBox::toggled, tab.modifyCombo(role),
                &QWidget::setEnabled);
}

void MainWindow::connectHd300Tab()
{
    const ui::Hd300TabWidgets &tab = ui->hd300;
    connect(tab.browse, &QPushButton::clicked, this, &MainWindow::getPath);
    connect(tab.run, &QPushButton::clicked, this, &MainWindow::run300);
    connect(tab.preview, &QPushButton::clicked, this, [this] { startRun(kHd300Tab, Job::Preview); });
    connectDirectoryField(tab.directory);
    connect(tab.toHd300, &QCheckBox::toggled, this, [this](bool ticked) {
        if (ticked)
            changePage300();
    });
    connect(tab.toHd400, &QCheckBox::toggled, this, [this](bool ticked) {
        if (ticked)
            changePage400();
    });
}

void MainWindow::connectDirectoryField(QLineEdit *field)
{
    // Any change of the text, typed, pasted or set through the accessibility interface, is the
    // chosen directory, and every tab shows it.
    connect(field, &QLineEdit::textChanged, this, [this, field](const QString &text) {
        if (m_showingDirectory)
            return;
        onTextEdit(text);
        showDirectory(text, field);
    });
}

// ---- slots ----

void MainWindow::getPath()
{
    const QString path =
        directoryChooser(this, trMain("Select Directory with Preset Files"), m_chosenDirectory.path());
    // Cancelled: the chosen directory and the six fields stay as they were.
    if (path.isEmpty())
        return;
    chooseDirectory(path);
}

void MainWindow::runDesktop()
{
    startRun(2);
}

void MainWindow::onTextEdit(QString path)
{
    if (path.isNull())
        return;
    // An empty text stands for the working directory, as the window's starting directory does.
    m_chosenDirectory.setPath(path.isEmpty() ? QStringLiteral(".") : path);
    refreshUndoAvailable();
}

void MainWindow::openDialogAbout()
{
    auto *about = new dialogAbout();
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->adjustSize();
    centreOver(about, this);
    about->show();
}

void MainWindow::run300()
{
    startRun(kHd300Tab);
}

void MainWindow::run500()
{
    startRun(0);
}

void MainWindow::run500X()
{
    startRun(1);
}

void MainWindow::runPro()
{
    startRun(3);
}

void MainWindow::runProX()
{
    startRun(4);
}

void MainWindow::changePage300()
{
    ui->hd300.stacked->setCurrentIndex(1);
}

void MainWindow::changePage400()
{
    ui->hd300.stacked->setCurrentIndex(2);
}

void MainWindow::undoLastRun()
{
    startUndo(/*dryRun*/ true);
}

// ---- directory ----

void MainWindow::chooseDirectory(const QString &path)
{
    m_chosenDirectory.setPath(path);
    showDirectory(path, nullptr);
    refreshUndoAvailable();
    if (m_library)
        m_library->setDirectory(path);
}

void MainWindow::showInLibrary(const QString &path)
{
    m_library->show();
    m_library->selectFile(path);
}

void MainWindow::refreshUndoAvailable()
{
    // Reading the journals can take a while on a slow disk; a newer check replaces an older one,
    // whose answer the watcher then no longer reports.
    const QString directory = m_chosenDirectory.path();
    m_undoableWatcher.setFuture(QtConcurrent::run([directory] { return hasRunToUndo(directory); }));
}

void MainWindow::showDirectory(const QString &path, QLineEdit *except)
{
    m_showingDirectory = true;
    for (std::size_t tab = 0; tab < kTabs; ++tab) {
        if (directoryField(tab) != except && directoryField(tab)->text() != path)
            directoryField(tab)->setText(path);
    }
    m_showingDirectory = false;
}

QString MainWindow::droppedDirectory(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
            return QDir::cleanPath(url.toLocalFile());
    }
    return {};
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedDirectory(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedDirectory(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = droppedDirectory(event->mimeData());
    if (path.isEmpty())
        return;
    chooseDirectory(path);
    event->acceptProposedAction();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // During a job only the menu bar takes input (its menus are windows of their own): File > Quit
    // must reach the window, and what else it offers is disabled until the job has ended.
    if (m_runningTab && watched->isWidgetType() && isUserInput(event->type())) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() == this && widget != ui->menuBar && !ui->menuBar->isAncestorOf(widget))
            return true;
    }
    if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Files and directories dropped on a directory field are the window's business; only
            // plain text is left to the field.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (!qobject_cast<QLineEdit *>(watched) || !drag->mimeData()->hasUrls())
                break;
            if (droppedDirectory(drag->mimeData()).isEmpty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!qobject_cast<QLineEdit *>(watched) || !drop->mimeData()->hasUrls())
                break;
            dropEvent(drop);
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A job is never cut off in the middle: the window asks whether to cancel it, and closes once
    // it has ended. Asked already (or told to end), it waits for that.
    if (m_runningTab) {
        event->ignore();
        if (!m_closeWhenDone)
            askToEndJob();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::askToEndJob()
{
    if (m_closeQuestion) {
        m_closeQuestion->raise();
        m_closeQuestion->activateWindow();
        return;
    }
    // The check before an undo only reads, and briefly: nothing to ask.
    if (m_job == Job::UndoCheck) {
        endJobAndClose();
        return;
    }
    const QString where = QDir::toNativeSeparators(m_jobDirectory);
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("closeQuestion"));
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(trMain("Patchmorph"));
    QString end;
    QString keep = trMain("&Keep Running");
    switch (m_job) {
    case Job::Run:
        box->setText(trMain("A Run is under way in %1.").arg(where));
        box->setInformativeText(trMain("Cancel it and close the window? The Run stops after the files in hand; "
                                       "what it has not put in place yet is dropped, so every file is either as "
                                       "it was or wholly changed."));
        end = trMain("&Cancel the Run and Close");
        break;
    case Job::Preview:
        box->setText(trMain("A Preview is under way in %1.").arg(where));
        box->setInformativeText(trMain("Cancel it and close the window? A Preview changes no file."));
        end = trMain("&Cancel the Preview and Close");
        break;
    case Job::UndoCheck:
    case Job::Undo:
        box->setText(trMain("An undo is under way in %1.").arg(where));
        box->setInformativeText(trMain("An undo is put in place as one batch and cannot be stopped half way. "
                                       "Close the window once it has ended?"));
        end = trMain("&Close When the Undo Has Ended");
        keep = trMain("&Keep Open");
        break;
    }
    QPushButton *endButton = box->addButton(end, QMessageBox::AcceptRole);
    endButton->setObjectName(QStringLiteral("endJobButton"));
    QPushButton *keepButton = box->addButton(keep, QMessageBox::RejectRole);
    keepButton->setObjectName(QStringLiteral("keepJobButton"));
    // Keeping the job is what a stray Enter or Escape does.
    box->setDefaultButton(keepButton);
    box->setEscapeButton(keepButton);
    box->setWindowModality(Qt::WindowModal);
    m_closeQuestion = box;
    connect(box, &QDialog::finished, this, [this, box, endButton] {
        const bool endIt = box->clickedButton() == endButton;
        m_closeQuestion = nullptr;
        box->deleteLater();
        if (endIt)
            endJobAndClose();
    });
    box->open();
}

void MainWindow::dismissCloseQuestion()
{
    if (!m_closeQuestion)
        return;
    QMessageBox *box = m_closeQuestion;
    m_closeQuestion = nullptr;
    box->disconnect(this);
    box->hide();
    box->deleteLater();
}

void MainWindow::endJobAndClose()
{
    m_closeWhenDone = true;
    if (!m_runningTab) {
        closeIfAsked();
        return;
    }
    // As the progress dialog's Cancel does; a wait for another Run's lock is given up too.
    if (m_cancelRequested)
        m_cancelRequested->store(true);
    if (m_job == Job::Run || m_job == Job::Preview)
        m_progress->cancel();
}

void MainWindow::closeIfAsked()
{
    if (!m_closeWhenDone)
        return;
    m_closeWhenDone = false;
    close();
    if (m_terminationEnded)
        m_terminationEnded();
}

void MainWindow::endForTermination(std::function<void()> ended)
{
    if (m_terminationEnded)
        return; // already on its way
    m_terminationEnded = ended ? std::move(ended) : [] {};
    dismissCloseQuestion();
    endJobAndClose();
}

// ---- Runs ----

void MainWindow::startRun(std::size_t tab, Job job)
{
    if (m_runningTab)
        return;
    if (refusedAsFile(tab))
        return;
    const Selections selections = ui::selectionsFromForm(*ui);
    const QString directory = m_chosenDirectory.path();
    const DeviceVariant variant = tab == kHd300Tab ? DeviceVariant::Hd300 : kFamilyVariants[tab];
    const bool dryRun = job == Job::Preview;
    beginJob(tab, job);

    RunOptions options;
    options.progress = [this](int done, int total) {
        QMetaObject::invokeMethod(this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
    };
    // The window shows counts and failures (a preview's rows come from its dry run): a Run over a
    // directory of any size keeps no list of every file.
    options.keepFileLists = dryRun;
    options.cancelRequested = [cancel = m_cancelRequested] { return cancel->load(); };
    options.lockWaiting = lockWaiting();
    RunFunction run = runFunction;
    // A preview works on a copy of what the window keeps between Runs: it shows what the Run would
    // do now and leaves the next Run as it would have been without it.
    std::shared_ptr<RunState> copy = dryRun ? std::make_shared<RunState>(m_runState) : nullptr;
    RunState *state = dryRun ? copy.get() : &m_runState;
    m_previewPlan.reset();
    if (dryRun) {
        RunState planState = m_runState;
        m_previewPlan = planForTab(variant, selections, planState, true);
    }
    m_watcher.setFuture(QtConcurrent::run(&m_runPool, [run, variant, selections, directory, state, copy, options,
                                                       dryRun] {
        return run(variant, selections, directory, *state, options, dryRun);
    }));
}

bool MainWindow::startSetlistRun(const RunPlan &plan, const QString &directory, const QString &title,
                                 QWidget *previewOwner, std::function<void()> ended)
{
    if (m_runningTab)
        return false;
    const auto tab = static_cast<std::size_t>(std::max(0, ui->tabWidget->currentIndex()));
    beginJob(tab, plan.dryRun ? Job::Preview : Job::Run);
    m_jobDirectory = directory;
    m_setlistTitle = title;
    m_previewOwner = previewOwner;
    m_setlistEnded = std::move(ended);
    RunOptions options;
    options.progress = [this](int done, int total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
    };
    options.keepFileLists = plan.dryRun;
    options.cancelRequested = [cancel = m_cancelRequested] { return cancel->load(); };
    options.lockWaiting = lockWaiting();
    m_watcher.setFuture(
        QtConcurrent::run(&m_runPool, [plan, directory, options] { return execute(plan, directory, options); }));
    return true;
}

bool MainWindow::refusedAsFile(std::size_t tab)
{
    // A path that names a file is no directory to work in; saying only that it is missing would
    // send the user looking for it.
    const QFileInfo info(m_chosenDirectory.path());
    if (!info.isFile())
        return false;
    m_failures[tab].clear();
    QLabel *label = statusLabel(tab);
    const QString status =
        trMain("%1 is a file, not a directory.").arg(shownName(QDir::toNativeSeparators(info.absoluteFilePath())));
    label->setTextFormat(Qt::PlainText);
    label->setText(status);
    label->setToolTip(status);
    return true;
}

void MainWindow::startUndo(bool dryRun)
{
    if (m_runningTab)
        return;
    const auto tab = static_cast<std::size_t>(std::max(0, ui->tabWidget->currentIndex()));
    beginJob(tab, dryRun ? Job::UndoCheck : Job::Undo);
    const QString directory = m_chosenDirectory.path();
    UndoOptions options;
    options.dryRun = dryRun;
    options.lockWaiting = lockWaiting();
    m_undoWatcher.setFuture(QtConcurrent::run(&m_runPool, [directory, options] { return undoRun(directory, options); }));
}

DirectoryLock::Waiting MainWindow::lockWaiting()
{
    DirectoryLock::Waiting waiting;
    const QString directory = QDir::toNativeSeparators(m_jobDirectory);
    waiting.started = [this, directory] {
        QMetaObject::invokeMethod(
            this,
            [this, directory] {
                if (m_runningTab && !m_cancelRequested->load())
                    m_progress->setLabelText(trMain("Waiting for another Run on %1...").arg(directory));
            },
            Qt::QueuedConnection);
    };
    // Cancel, a close answered yes and the end of the program give up the wait.
    waiting.cancelled = [cancel = m_cancelRequested] { return cancel->load(); };
    return waiting;
}

void MainWindow::beginJob(std::size_t tab, Job job)
{
    m_runningTab = tab;
    m_job = job;
    m_jobDirectory = m_chosenDirectory.path();
    m_cancelRequested = std::make_shared<std::atomic_bool>(false);
    ui->actionOpen->setEnabled(false);
    ui->actionUndo->setEnabled(false);
    // A preview and the check before an undo leave the tab's last report where it is.
    if (job == Job::Run || job == Job::Undo) {
        m_failures[tab].clear();
        statusLabel(tab)->clear();
    }
    setInputBlocked(true);

    if (!m_progress) {
        m_progress = new QProgressDialog(this);
        m_progress->setObjectName(QStringLiteral("runProgress"));
        m_progress->setWindowTitle(trMain("Patchmorph"));
        // Not modal: the toolkit drops the window manager's close of a window under a modal
        // dialog, and the close must reach the window to be asked about. Input to the window is
        // held back by the event filter instead.
        m_progress->setWindowModality(Qt::NonModal);
        // Ctrl+Q works while the dialog has the focus.
        m_progress->addAction(ui->actionClose);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(kProgressDelayMs);
        // The Run stops after the files in hand; what it prepared but had not put in place is
        // dropped. The dialog hides; the window takes input again once the Run has ended.
        connect(m_progress, &QProgressDialog::canceled, this, [this] {
            if (m_cancelRequested)
                m_cancelRequested->store(true);
        });
    }
    m_progress->reset();
    // An undo is one batch put in place at once: there is nothing to stop half way.
    const bool cancellable = job == Job::Run || job == Job::Preview;
    m_progress->setCancelButtonText(cancellable ? trMain("&Cancel") : QString());
    m_progress->setRange(0, 0);
    m_progress->setLabelText(trMain("Working..."));
    m_progress->setValue(0); // starts the clock: the dialog shows only if the job is still going then
}

void MainWindow::showProgress(int done, int total)
{
    // Once cancelled, the dialog stays hidden: progress still on its way would show it again.
    if (!m_runningTab || !m_progress || (m_cancelRequested && m_cancelRequested->load()))
        return;
    m_progress->setLabelText(trMain("%1 of %2 files done.").arg(done).arg(total));
    if (total > 0 && m_progress->maximum() != total)
        m_progress->setMaximum(total);
    if (total > 0)
        m_progress->setValue(qBound(0, done, total));
}

void MainWindow::endJob()
{
    m_runningTab.reset();
    m_progress->reset();
    m_progress->hide();
    setInputBlocked(false);
    ui->actionOpen->setEnabled(true);
    refreshUndoAvailable();
    // Asked to close while the job ran and not answered yet: nothing is left to cancel, so the
    // close goes ahead.
    if (m_closeQuestion) {
        dismissCloseQuestion();
        m_closeWhenDone = true;
    }
}

void MainWindow::onRunFinished()
{
    if (!m_runningTab)
        return;
    const std::size_t tab = *m_runningTab;
    const Job job = m_job;
    const RunReport report = m_watcher.result();
    const std::optional<QString> setlistTitle = std::exchange(m_setlistTitle, std::nullopt);
    QWidget *owner = m_previewOwner ? m_previewOwner.data() : this;
    endJob();
    if (job == Job::Preview) {
        if (!m_closeWhenDone) {
            auto *window =
                new PreviewWindow(report, setlistTitle.value_or(ui->tabWidget->tabText(static_cast<int>(tab))),
                                  m_jobDirectory, owner, setlistTitle ? std::nullopt : m_previewPlan);
            centreOver(window, owner);
            window->show();
        }
    } else {
        showReport(tab, report);
        m_library->reload();
    }
    if (const std::function<void()> ended = std::exchange(m_setlistEnded, nullptr); setlistTitle && ended)
        ended();
    closeIfAsked();
}

void MainWindow::onUndoFinished()
{
    if (!m_runningTab)
        return;
    const std::size_t tab = *m_runningTab;
    const Job job = m_job;
    const UndoReport result = m_undoWatcher.result();
    endJob();
    if (job == Job::Undo)
        m_library->reload();
    if (m_closeWhenDone) {
        if (job == Job::Undo)
            showReport(tab, result.report);
        closeIfAsked();
        return;
    }
    // A check that found nothing to undo (or could not look) says why in the status line.
    if (job == Job::Undo || !result.report.error.isEmpty())
        showReport(tab, result.report);
    else
        showUndoDialog(result);
}

void MainWindow::showUndoDialog(const UndoReport &dryRun)
{
    auto *dialog = new UndoDialog(dryRun, m_jobDirectory, this);
    dialog->setWindowModality(Qt::WindowModal);
    centreOver(dialog, this);
    connect(dialog, &QDialog::accepted, this, [this] { startUndo(/*dryRun*/ false); });
    dialog->open();
}

void MainWindow::setInputBlocked(bool blocked)
{
    if (blocked) {
        qApp->installEventFilter(this);
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        qApp->removeEventFilter(this);
        QGuiApplication::restoreOverrideCursor();
    }
}

void MainWindow::showReport(std::size_t tab, const RunReport &report)
{
    QLabel *label = statusLabel(tab);
    m_failures[tab] = report.failures;
    // A name that is not valid UTF-8 shows U+FFFD for each byte it cannot show.
    const QString status = shownName(report.statusText);
    label->setToolTip(status);
    // A Run that could not start (no such directory, another Run holds it) says so in its status
    // alone: there is no list of files to show.
    if (report.failures.isEmpty() || !report.error.isEmpty()) {
        label->setTextFormat(Qt::PlainText);
        label->setText(status);
        return;
    }
    const qsizetype count = report.failures.size();
    const QString note = count == 1 ? trMain("1 file could not be changed.")
                                    : trMain("%1 files could not be changed.").arg(count);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("%1 <a href=\"#failures\">%2</a>").arg(status.toHtmlEscaped(), note));
}

void MainWindow::showFailures(std::size_t tab)
{
    if (m_failures[tab].isEmpty())
        return;
    auto *window = new FailureListWindow(m_failures[tab], ui->tabWidget->tabText(static_cast<int>(tab)), this);
    centreOver(window, this);
    window->show();
}

QLabel *MainWindow::statusLabel(std::size_t tab) const
{
    return tab == kHd300Tab ? ui->hd300.status : ui->family[tab].status;
}

QLineEdit *MainWindow::directoryField(std::size_t tab) const
{
    return tab == kHd300Tab ? ui->hd300.directory : ui->family[tab].directory;
}

} // namespace pm
