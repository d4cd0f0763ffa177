// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a tab's Run would do, found by a dry run: one row per file the Run would list, with what
// would happen to it and what that does to its tone (worked out from the plan and the file's bytes
// once the window is shown; opening a row shows it preset by preset). Nothing was written to find
// it out.

#include "describe/plannedChange.h"
#include "plan/runPlan.h"
#include "run/runReport.h"

#include <QFutureWatcher>
#include <QWidget>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace pm {

class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    // A window of its own over `parent`, deleted when closed. `directory` is the one the dry run
    // looked at, as the window holds it ("." for an empty field). With a plan, each file's tone is
    // worked out from it in the background.
    PreviewWindow(const RunReport &dryRun, const QString &tabTitle, const QString &directory, QWidget *parent,
                  const std::optional<RunPlan> &plan = std::nullopt);
    ~PreviewWindow() override;

    // The text of the "What happens" column for one file.
    static QString whatHappens(const FileOutcome &outcome);
    // The same in a form that fits the column: a translation's outputs as a count (their names
    // are the rows under the file's).
    static QString shortWhatHappens(const FileOutcome &outcome);

private:
    void showTone(int row);
    void openRow(QTreeWidgetItem *item);

    QTreeWidget *m_list = nullptr;
    QStringList m_files;
    QString m_tabTitle;
    std::vector<describe::FileTone> m_tones;
    QFutureWatcher<describe::FileTone> m_watcher;
};

} // namespace pm
