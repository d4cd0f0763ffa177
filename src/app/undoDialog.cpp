// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/undoDialog.h"

#include "app/fileTable.h"

#include "run/fileNames.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pm {

namespace {

QString text(const char *s)
{
    return QCoreApplication::translate("UndoDialog", s);
}

} // namespace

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
    resize(720, 340);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(this, QStringLiteral("undoHeading"),
                                 text("Undo Run %1: %2").arg(dryRun.undoneRun).arg(shownName(dryRun.undoneSummary))));
    layout->addWidget(plainLabel(this, QStringLiteral("undoDirectory"), directoryLine(directory)));

    QList<QStringList> rows;
    for (const journal::UndoItem &item : dryRun.items)
        rows << QStringList{shownName(item.name), shownName(whatHappens(item))};
    layout->addWidget(fileTable(this, QStringLiteral("undoList"), {text("File"), text("What happens")}, rows, true));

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

} // namespace pm
