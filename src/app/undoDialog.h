// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks before a Run is undone: what a dry run of the undo found, file by file (put back, removed,
// or left as it is because it changed since the Run, with the reason), with Undo and Cancel.

#include "describe/runChanges.h"
#include "run/undo.h"

#include <QDialog>
#include <QFutureWatcher>
#include <atomic>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace pm {

class UndoDialog : public QDialog {
    Q_OBJECT

public:
    // Deleted when closed; accepted() asks for the undo itself. `directory` is the one the Run is
    // undone in, as the window holds it ("." for an empty field); what the undo changes back in
    // each file's tone is worked out from its journal in the background.
    UndoDialog(const UndoReport &dryRun, const QString &directory, QWidget *parent);
    ~UndoDialog() override;

    // The text of the "What happens" column for one file.
    static QString whatHappens(const journal::UndoItem &item);

private:
    void showTones();
    void openRow(QTreeWidgetItem *item);

    QTreeWidget *m_list = nullptr;
    QStringList m_names;
    QList<QStringList> m_details;
    QFutureWatcher<describe::RunChanges> m_watcher;
    // Set when the dialog closes before the journal is read through: the rest is not wanted.
    std::shared_ptr<std::atomic<bool>> m_closed = std::make_shared<std::atomic<bool>>(false);
};

} // namespace pm
