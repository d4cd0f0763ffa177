// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/undoDialog.h"

#include "app/fileTable.h"
#include "app/toneDetailWindow.h"

#include "describe/diffText.h"

#include "fs/fileNames.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace pm {

namespace {

// Shows what undoing a Run would do and asks whether to go on. The constructor fills the list from
// the dry run at once, then starts a background read of the Run's changes; when that ends,
// showTones fills the third column and stores the detail lines, which openRow shows in a window of
// their own. The rows of the list, m_names and m_details share one index, so they must keep the
// same order and length.
QString text(const char *s)
{
    return QCoreApplication::translate("UndoDialog", s);
}

} // namespace

// Left is the outcome that breaks out of the switch, to be worded by the item's own reason where
// it has one.
QString UndoDialog::whatHappens(const journal::UndoItem &item)
{
    switch (item.outcome) {
    case journal::UndoOutcome::PutBack:
        if (!item.backAs.isEmpty())
            return text("put back as %1, as it was before the Run").arg(item.backAs);
        return text("put back as it was before the Run");
    case journal::UndoOutcome::Removed:
        return text("removed (the Run created it)");
    case journal::UndoOutcome::AlreadyBack:
        return text("already as it was before the Run");
    case journal::UndoOutcome::Left:
        break;
    }
    // The reason already says the file is left ("changed since the Run, left as it is").
    return item.reason.isEmpty() ? text("left as it is") : item.reason;
}

UndoDialog::UndoDialog(const UndoReport &dryRun, const QString &directory, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("undoDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("Undo Last Run"));
    resize(960, 380);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(this, QStringLiteral("undoHeading"),
                                 text("Undo Run %1: %2").arg(dryRun.undoneRun).arg(shownName(dryRun.undoneSummary))));
    layout->addWidget(plainLabel(this, QStringLiteral("undoDirectory"), directoryLine(directory)));

    QList<QStringList> rows;
    for (const journal::UndoItem &item : dryRun.items) {
        rows << QStringList{shownName(item.name), shownName(whatHappens(item)), QString()};
        // Kept as it is, not in the shownName form of the cell, because showTones compares it with
        // the names in the Run's changes.
        m_names << item.name;
    }
    // One empty entry for each row; openRow takes an empty entry as nothing to show.
    m_details.resize(m_names.size());
    m_list =
        fileTable(this, QStringLiteral("undoList"), {text("File"), text("What happens"), text("Tone")}, rows, true);
    m_list->setColumnWidth(1, 300);
    layout->addWidget(m_list);
    // Without a directory or a Run number above zero no read is started: the Tone column stays
    // blank and rows do not open.
    if (!directory.isEmpty() && dryRun.undoneRun > 0) {
        // What the Run changed, the other way round: what taking it back changes.
        const journal::RunNumber run = dryRun.undoneRun;
        // Connected before setFuture, so that a read that ends at once is still noticed.
        connect(&m_watcher, &QFutureWatcherBase::finished, this, &UndoDialog::showTones);
        connect(m_list, &QTreeWidget::itemActivated, this, &UndoDialog::openRow);
        // The lambda copies what it uses, the shared pointer to the flag included, so the worker
        // thread does not reach into the dialog.
        m_watcher.setFuture(QtConcurrent::run([directory, run, closed = m_closed] {
            return describe::runChanges(directory, run, true, {}, [closed] { return closed->load(); });
        }));
    }

    // The dry run's count: how many files would be put back and removed.
    layout->addWidget(plainLabel(this, QStringLiteral("undoCounts"), shownName(dryRun.report.statusText)));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *undo = buttons->addButton(text("&Undo"), QDialogButtonBox::AcceptRole);
    undo->setObjectName(QStringLiteral("undoButton"));
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("undoCancelButton"));
    // Cancel is the default: Enter alone does not take a Run back.
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

UndoDialog::~UndoDialog()
{
    // Set before the wait, so that the worker can see it while the destructor blocks; the other
    // way round it would come too late to matter.
    m_closed->store(true);
    m_watcher.waitForFinished();
}

void UndoDialog::showTones()
{
    // A canceled future, or one that ended without a result, has nothing for result() to return.
    if (m_watcher.isCanceled() || m_watcher.future().resultCount() == 0)
        return;
    const describe::RunChanges changes = m_watcher.result();
    for (const describe::RunFileChange &c : changes.files) {
        if (!c.diff || !c.diff->problem.isEmpty())
            continue;
        // A file's rows are named as the Run left it, or, for one it removed, as it comes back.
        const QString name = c.after.isEmpty() ? c.before : c.after;
        // Goes on after a match, so a name listed in two rows gets its tone in both.
        for (qsizetype row = 0; row < m_names.size(); ++row) {
            QTreeWidgetItem *item = m_names.at(row) == name ? m_list->topLevelItem(int(row)) : nullptr;
            if (!item)
                continue;
            const QString summary = describe::toneLine(*c.diff, shownName);
            item->setText(2, summary);
            item->setToolTip(2, summary);
            m_details[row] = describe::diffLines(*c.diff, describe::DiffDetail{}, shownName);
        }
    }
}

void UndoDialog::openRow(QTreeWidgetItem *item)
{
    const int row = m_list->indexOfTopLevelItem(item);
    // Covers an item that is not a top-level row (index -1) and a row whose tone is not read yet
    // or has no diff.
    if (row < 0 || row >= m_details.size() || m_details.at(row).isEmpty())
        return;
    // The dialog is the parent, so a detail window still open is destroyed with it.
    auto *window = new ToneDetailWindow(windowTitle(), shownName(m_names.at(row)), m_details.at(row), this);
    window->show();
}

} // namespace pm
