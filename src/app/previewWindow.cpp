// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/previewWindow.h"

#include "app/fileTable.h"

#include "plan/planText.h"
#include "run/fileNames.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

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
                             QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("previewWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("Preview - %1").arg(tabTitle));
    resize(720, 340);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(this, QStringLiteral("previewDirectory"), directoryLine(directory)));
    // The Run's own status for the dry run: how many files each step would handle, or why the
    // Run could not start at all.
    layout->addWidget(plainLabel(this, QStringLiteral("previewSummary"), shownName(dryRun.statusText)));

    QList<QStringList> rows;
    for (const FileOutcome &o : dryRun.outcomes)
        rows << QStringList{shownName(o.file), shownName(whatHappens(o))};
    layout->addWidget(
        fileTable(this, QStringLiteral("previewList"), {text("File"), text("What happens")}, rows, true));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);
}

} // namespace pm
