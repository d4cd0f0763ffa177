// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/previewWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/fileTable.h"
#include "app/toneDetailWindow.h"

#include "fs/fileNames.h"
#include "plan/planText.h"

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

QString PreviewWindow::shortWhatHappens(const FileOutcome &outcome)
{
    // A source translated into a dozen files names them in rows of their own, under its row.
    const auto counted = [](const QString &entry, const QString &prefix, const QStringList &names,
                            const QString &asCount) {
        return names.size() > 1 && entry.startsWith(prefix) ? asCount.arg(names.size()) : entry;
    };
    QStringList what;
    for (const QString &entry : outcome.done) {
        QString shown =
            counted(entry, QStringLiteral("translated to "), outcome.outputs, text("translated to %1 files"));
        shown = counted(shown, QStringLiteral("already up to date: "), outcome.upToDate,
                        text("%1 files already up to date"));
        what << shown;
    }
    for (const QString &why : outcome.failures)
        what << QStringLiteral("left unchanged: ") + why;
    return what.join(QStringLiteral("; "));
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

    m_list =
        fileTable(this, QStringLiteral("previewList"), {text("File"), text("What happens"), text("Tone")}, {}, true);
    bool children = false;
    for (const FileOutcome &o : dryRun.outcomes) {
        auto *item = new QTreeWidgetItem(QStringList{shownName(o.file), shownName(shortWhatHappens(o)), QString()});
        item->setToolTip(1, shownName(whatHappens(o)));
        if (o.outputs.size() + o.upToDate.size() > 1) {
            for (const QString &name : o.outputs)
                item->addChild(new QTreeWidgetItem(QStringList{shownName(name), text("translation output")}));
            for (const QString &name : o.upToDate)
                item->addChild(new QTreeWidgetItem(QStringList{shownName(name), text("already up to date")}));
            children = true;
        }
        m_list->addTopLevelItem(item);
        m_files << o.file;
    }
    m_list->setRootIsDecorated(children);
    m_list->setColumnWidth(1, 320);
    // The names under a row are as long as the file's: shown whole once it is opened.
    connect(m_list, &QTreeWidget::itemExpanded, m_list, [this] { m_list->resizeColumnToContents(0); });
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
