#include "app/mainWindow.h"

#include "app/dialogAbout.h"
#include "app/failureListWindow.h"
#include "app/formSelections.h"
#include "app/mainWindowForm.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace pm {

namespace {

using ui::ModifyRole;

QString trMain(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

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

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags())
    , directoryChooser([](QWidget *owner, const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(owner, caption, start);
    })
    , runFunction([](DeviceVariant tab, const Selections &selections, const QString &directory, RunState &state,
                          const RunOptions &options) { return runTab(tab, selections, directory, state, options); })
    , ui(std::make_unique<ui::MainWindowForm>())
{
    ui->setupUi(this);
    fillComboBoxes();
    buildEditLists();
    connectSignals();

    m_runPool.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &MainWindow::onRunFinished);
    setAcceptDrops(true);
    for (std::size_t tab = 0; tab < kTabs; ++tab) {
        // A directory dropped onto a directory field chooses it, as anywhere else on the window,
        // instead of being typed into that one field.
        directoryField(tab)->installEventFilter(this);
        QLabel *label = statusLabel(tab);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(label, &QLabel::linkActivated, this, [this, tab] { showFailures(tab); });
    }
}

MainWindow::~MainWindow()
{
    if (m_runningTab) {
        m_watcher.waitForFinished();
        setInputBlocked(false);
    }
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
    for (const ui::EffectMappingCombo &mapping : ui->three.mappingCombos) {
        mapping.combo->addItems(mapping.page->hd400 ? catalogue::effectListHd400() : catalogue::effectListHd300());
        mapping.combo->setCurrentIndex(mapping.row->start);
    }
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
    connect(tab.directory, &QLineEdit::textEdited, this, &MainWindow::onTextEdit);
    for (const ui::EditSlotRoles &slot : ui::editSlotRoles())
        connect(tab.modifyCheck(slot.check), &QCheckBox::clicked, tab.modifyCombo(slot.combo), &QWidget::setEnabled);
    for (ModifyRole role : {ModifyRole::SourceOne, ModifyRole::SourceTwo, ModifyRole::GuitarInput})
        connect(tab.modifyCheck(ModifyRole::EditInputs), &QCheckBox::clicked, tab.modifyCombo(role),
                &QWidget::setEnabled);
}

void MainWindow::connectHd300Tab()
{
    const ui::Hd300TabWidgets &three = ui->three;
    connect(three.browse, &QPushButton::clicked, this, &MainWindow::getPath);
    connect(three.run, &QPushButton::clicked, this, &MainWindow::run300);
    connect(three.directory, &QLineEdit::textEdited, this, &MainWindow::onTextEdit);
    connect(three.patchH3e, &QCheckBox::clicked, this, &MainWindow::changePage300);
    connect(three.patchH4e, &QCheckBox::clicked, this, &MainWindow::changePage400);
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
}

void MainWindow::openDialogAbout()
{
    auto *about = new dialogAbout();
    about->setAttribute(Qt::WA_DeleteOnClose);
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
    ui->three.stacked->setCurrentIndex(1);
}

void MainWindow::changePage400()
{
    ui->three.stacked->setCurrentIndex(2);
}

// ---- directory ----

void MainWindow::chooseDirectory(const QString &path)
{
    m_chosenDirectory.setPath(path);
    for (std::size_t tab = 0; tab < kTabs; ++tab)
        directoryField(tab)->setText(path); // setText does not emit textEdited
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
    if (m_runningTab && watched->isWidgetType() && isUserInput(event->type())
        && static_cast<QWidget *>(watched)->window() == this)
        return true;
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
    // A Run is not cut short: the window closes once it has ended.
    if (m_runningTab) {
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---- Runs ----

void MainWindow::startRun(std::size_t tab)
{
    if (m_runningTab)
        return;
    const Selections selections = ui::selectionsFromForm(*ui);
    const QString directory = m_chosenDirectory.path();
    const DeviceVariant variant = tab == kHd300Tab ? DeviceVariant::Hd300 : kFamilyVariants[tab];

    m_runningTab = tab;
    m_failures[tab].clear();
    statusLabel(tab)->clear();
    setInputBlocked(true);

    if (!m_progress) {
        m_progress = new QProgressDialog(this);
        m_progress->setObjectName(QStringLiteral("runProgress"));
        m_progress->setWindowTitle(trMain("Patchmorph"));
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setCancelButton(nullptr); // a Run always runs to its end
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(kProgressDelayMs);
    }
    m_progress->reset();
    m_progress->setRange(0, 0);
    m_progress->setLabelText(trMain("Working..."));
    m_progress->setValue(0); // starts the clock: the dialog shows only if the Run is still going then

    RunOptions options;
    options.progress = [this](int done, int total) {
        QMetaObject::invokeMethod(this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
    };
    RunFunction run = runFunction;
    RunState *state = &m_runState;
    m_watcher.setFuture(QtConcurrent::run(&m_runPool, [run, variant, selections, directory, state, options] {
        return run(variant, selections, directory, *state, options);
    }));
}

void MainWindow::showProgress(int done, int total)
{
    if (!m_runningTab || !m_progress)
        return;
    m_progress->setLabelText(trMain("%1 of %2 files done.").arg(done).arg(total));
    if (total > 0 && m_progress->maximum() != total)
        m_progress->setMaximum(total);
    if (total > 0)
        m_progress->setValue(qBound(0, done, total));
}

void MainWindow::onRunFinished()
{
    if (!m_runningTab)
        return;
    const std::size_t tab = *m_runningTab;
    const RunReport report = m_watcher.result();
    m_runningTab.reset();
    m_progress->reset();
    m_progress->hide();
    setInputBlocked(false);
    showReport(tab, report);
    if (m_closeWhenDone)
        close();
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
    if (report.failures.isEmpty()) {
        label->setTextFormat(Qt::PlainText);
        label->setText(report.statusText);
        return;
    }
    const qsizetype count = report.failures.size();
    const QString note = count == 1 ? trMain("1 file could not be changed.")
                                    : trMain("%1 files could not be changed.").arg(count);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("%1 <a href=\"#failures\">%2</a>").arg(report.statusText.toHtmlEscaped(), note));
}

void MainWindow::showFailures(std::size_t tab)
{
    if (m_failures[tab].isEmpty())
        return;
    auto *window = new FailureListWindow(m_failures[tab], ui->tabWidget->tabText(static_cast<int>(tab)), this);
    window->show();
}

QLabel *MainWindow::statusLabel(std::size_t tab) const
{
    return tab == kHd300Tab ? ui->three.status : ui->family[tab].status;
}

QLineEdit *MainWindow::directoryField(std::size_t tab) const
{
    return tab == kHd300Tab ? ui->three.directory : ui->family[tab].directory;
}

} // namespace pm
