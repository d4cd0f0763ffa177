// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks before a Run is undone: what a dry run of the undo found, file by file (put back, removed,
// or left as it is because it changed since the Run, with the reason), with Undo and Cancel.

#include "run/undo.h"

#include <QDialog>

namespace pm {

class UndoDialog : public QDialog {
    Q_OBJECT

public:
    // Deleted when closed; accepted() asks for the undo itself. `directory` is the one the Run is
    // undone in, as the window holds it ("." for an empty field).
    UndoDialog(const UndoReport &dryRun, const QString &directory, QWidget *parent);

    // The text of the "What happens" column for one file.
    static QString whatHappens(const journal::UndoItem &item);
};

} // namespace pm
