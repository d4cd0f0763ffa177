// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/previewWindow.h"

#include "app/fileTable.h"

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
    QStringList what = outcome.done;
    for (const QString &why : outcome.failures)
        what << QStringLiteral("left unchanged: ") + why;
    return what.join(QStringLiteral("; "));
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

PreviewWindow::PreviewWindow(const RunReport &dryRun, const QString &tabTitle, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("previewWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("Preview - %1").arg(tabTitle));
    resize(720, 340);

    auto *layout = new QVBoxLayout(this);
    // The Run's own status for the dry run: how many files each step would handle, or why the
    // Run could not start at all.
    layout->addWidget(plainLabel(this, QStringLiteral("previewSummary"), shownName(dryRun.statusText)));

    QTreeWidget *list = fileTable(this, QStringLiteral("previewList"), {text("File"), text("What happens")}, {}, true);
    bool children = false;
    for (const FileOutcome &o : dryRun.outcomes) {
        auto *item = new QTreeWidgetItem(QStringList{shownName(o.file), shownName(shortWhatHappens(o))});
        item->setToolTip(1, shownName(whatHappens(o)));
        if (o.outputs.size() + o.upToDate.size() > 1) {
            for (const QString &name : o.outputs)
                item->addChild(new QTreeWidgetItem(QStringList{shownName(name), text("translation output")}));
            for (const QString &name : o.upToDate)
                item->addChild(new QTreeWidgetItem(QStringList{shownName(name), text("already up to date")}));
            children = true;
        }
        list->addTopLevelItem(item);
    }
    list->setRootIsDecorated(children);
    list->resizeColumnToContents(0);
    // The names under a row are as long as the file's: shown whole once it is opened.
    connect(list, &QTreeWidget::itemExpanded, list, [list] { list->resizeColumnToContents(0); });
    layout->addWidget(list);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);
}

} // namespace pm
