// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fileTable.h"

#include "fs/fileNames.h"

#include <QCoreApplication>
#include <QDir>

namespace pm {

// Makes the widgets and the line of text that windows listing files have in common. fileTable and
// plainLabel give each new widget `parent` as its owner and set its object name; directoryLine
// makes no widget and just composes a string.
QTreeWidget *fileTable(QWidget *parent, const QString &objectName, const QStringList &headers,
                       const QList<QStringList> &rows, bool tipped)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(objectName);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    for (const QStringList &row : rows) {
        auto *item = new QTreeWidgetItem(row);
        if (tipped)
            item->setToolTip(1, item->text(1));
        list->addTopLevelItem(item);
    }
    // Measured after the loop, since the width follows the rows already in the list.
    list->resizeColumnToContents(0);
    return list;
}

QLabel *plainLabel(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QString directoryLine(const QString &directory)
{
    const QString absolute = QDir(directory.isEmpty() ? QStringLiteral(".") : directory).absolutePath();
    // shownName comes last, on the path as the platform writes it.
    return QCoreApplication::translate("FileTable", "Directory: %1").arg(shownName(QDir::toNativeSeparators(absolute)));
}

} // namespace pm
