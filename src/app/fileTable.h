// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces the windows that list files share (the preview, the failure list, the undo dialog):
// a list of two columns, a file and what about it, and a line of plain text that wraps.

#include <QLabel>
#include <QList>
#include <QStringList>
#include <QTreeWidget>

namespace pm {

// One row per entry of `rows` (a file and its text), the file's column fitted to its names; with
// `tipped` each row's second column is also its tool tip (for texts too long for the column).
QTreeWidget *fileTable(QWidget *parent, const QString &objectName, const QStringList &headers,
                       const QList<QStringList> &rows, bool tipped);
// A label of plain text (a file name or a status is never read as markup) that wraps.
QLabel *plainLabel(QWidget *parent, const QString &objectName, const QString &text);
// "Directory: /home/me/presets": the directory a window's files lie in, absolute (an empty field
// of the main window stands for the directory the program was started in).
QString directoryLine(const QString &directory);

} // namespace pm
