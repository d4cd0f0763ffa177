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
    // `directory` is the one the dry run looked at, as the window holds it ("." for an empty field).
    PreviewWindow(const RunReport &dryRun, const QString &tabTitle, const QString &directory, QWidget *parent);

    // The text of the "What happens" column for one file.
    static QString whatHappens(const FileOutcome &outcome);
};

} // namespace pm
