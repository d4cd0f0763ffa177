// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/previewWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/fileTable.h"
#include "app/toneDetailWindow.h"

#include "plan/planText.h"
#include "fs/fileNames.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentMap>

namespace pm {

namespace {

QString text(const char *s)
{
    return QCoreApplication::translate("PreviewWindow", s);
}

} // namespace

QString PreviewWindow::whatHappens(const FileOutcome &outcome)
{
    // The same words the command line's dry run prints for the file.
    return outcomeText(outcome.done, outcome.failures);
}

PreviewWindow::PreviewWindow(const RunReport &dryRun, const QString &tabTitle, const QString &directory,
                             QWidget *parent, const std::optional<RunPlan> &plan)
    : QWidget(parent, Qt::Window)
    , m_tabTitle(tabTitle)
{
    setObjectName(QStringLiteral("previewWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("Preview - %1").arg(tabTitle));
    // Wide enough for the tone column, and never wider than the screen: a window past its edge
    // cannot be centred over the main window.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    resize(screen ? std::min(960, screen->availableGeometry().width() * 9 / 10) : 960, 400);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(this, QStringLiteral("previewDirectory"), directoryLine(directory)));
    // The Run's own status for the dry run: how many files each step would handle, or why the
    // Run could not start at all.
    layout->addWidget(plainLabel(this, QStringLiteral("previewSummary"), shownName(dryRun.statusText)));

    QList<QStringList> rows;
    for (const FileOutcome &o : dryRun.outcomes) {
        rows << QStringList{shownName(o.file), shownName(whatHappens(o)), QString()};
        m_files << o.file;
    }
    m_list =
        fileTable(this, QStringLiteral("previewList"), {text("File"), text("What happens"), text("Tone")}, rows, true);
    m_list->setColumnWidth(1, 320);
    layout->addWidget(m_list);
    if (plan) {
        layout->addWidget(plainLabel(this, QStringLiteral("previewHint"),
                                     text("Open a row to see what it changes preset by preset.")));
        m_tones.resize(std::size_t(m_files.size()));
        connect(&m_watcher, &QFutureWatcherBase::resultReadyAt, this, &PreviewWindow::showTone);
        connect(m_list, &QTreeWidget::itemActivated, this, &PreviewWindow::openRow);
        const RunPlan p = *plan;
        m_watcher.setFuture(
            QtConcurrent::mapped(m_files, [p](const QString &file) { return describe::plannedTone(p, file); }));
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);
}

PreviewWindow::~PreviewWindow()
{
    // Closed before every file's tone was worked out: the rest is not wanted.
    m_watcher.cancel();
    m_watcher.waitForFinished();
}

void PreviewWindow::showTone(int row)
{
    const describe::FileTone tone = m_watcher.resultAt(row);
    m_tones[std::size_t(row)] = tone;
    if (QTreeWidgetItem *item = m_list->topLevelItem(row)) {
        // A name an earlier step writes is not on disk in a dry run: its row says where to look.
        const QString summary = tone.summary.isEmpty() ? text("shown with the file it is made from") : tone.summary;
        item->setText(2, summary);
        item->setToolTip(2, summary);
    }
}

void PreviewWindow::openRow(QTreeWidgetItem *item)
{
    const int row = m_list->indexOfTopLevelItem(item);
    if (row < 0 || std::size_t(row) >= m_tones.size() || m_tones[std::size_t(row)].details.isEmpty())
        return;
    auto *window = new ToneDetailWindow(text("Preview - %1").arg(m_tabTitle), shownName(m_files.at(row)),
                                        m_tones[std::size_t(row)].details, this);
    window->show();
}

} // namespace pm
