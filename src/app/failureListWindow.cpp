// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/failureListWindow.h"

#include "app/fileTable.h"

#include "fs/fileNames.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pm {

namespace {

// Shows failed files in a window of their own: the constructor turns each failure into a row of
// path and reason, in the order given, hands the rows to the shared file table and adds a Close
// button.
QString text(const char *s)
{
    return QCoreApplication::translate("FailureListWindow", s);
}

} // namespace

FailureListWindow::FailureListWindow(const QList<Failure> &failures, const QString &tabTitle, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("failureListWindow"));
    // Closing also deletes the window, so it must be created with new, and a pointer kept to it
    // dangles after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("Files not changed - %1").arg(tabTitle));
    resize(620, 300);

    auto *layout = new QVBoxLayout(this);
    QList<QStringList> rows;
    for (const Failure &f : failures)
        rows << QStringList{shownName(f.path), shownName(f.reason)};
    layout->addWidget(fileTable(this, QStringLiteral("failureList"), {text("File"), text("Reason")}, rows, false));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box reports it through rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);
}

} // namespace pm
