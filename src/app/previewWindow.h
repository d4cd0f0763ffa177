// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a tab's Run would do, found by a dry run: one row per file the Run would list, with what
// would happen to it. Nothing was written to find it out.

#include "run/runReport.h"

#include <QWidget>

namespace pm {

class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    // A window of its own over `parent`, deleted when closed.
    PreviewWindow(const RunReport &dryRun, const QString &tabTitle, QWidget *parent);

    // The text of the "What happens" column for one file.
    static QString whatHappens(const FileOutcome &outcome);
    // The same in a form that fits the column: a translation's outputs as a count (their names
    // are the rows under the file's).
    static QString shortWhatHappens(const FileOutcome &outcome);
};

} // namespace pm
