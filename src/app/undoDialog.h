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
    // Deleted when closed; accepted() asks for the undo itself.
    UndoDialog(const UndoReport &dryRun, QWidget *parent);

    // The text of the "What happens" column for one file.
    static QString whatHappens(const journal::UndoItem &item);
};

} // namespace pm
