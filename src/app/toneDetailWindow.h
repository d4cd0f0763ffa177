// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a Run (or an undo) does to one file's tone, preset by preset, as `diff` prints it: opened
// from a row of the preview or of the undo dialog.

#include <QStringList>
#include <QWidget>

namespace pm {

class ToneDetailWindow : public QWidget {
    Q_OBJECT

public:
    // A window of its own over `parent`, deleted when closed.
    ToneDetailWindow(const QString &title, const QString &heading, const QStringList &lines, QWidget *parent);
};

} // namespace pm
