// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status texts of a Run's steps, as the window's label and the command line show them.

#include "plan/runPlan.h"

#include <QString>
#include <optional>

namespace pm {

// The files each step of a Run handled without a failure; a step the Run did not have is unset.
struct RunTally {
    std::optional<int> converted;  // converted and renamed
    std::optional<int> translated; // sources all of whose outputs were written
    std::optional<int> edited;     // edited and written
    bool backupMade = false;       // at least one backup copy was written
    bool dryRun = false;
    int outputs = 0;  // translation outputs written
    int upToDate = 0; // files that held their result already, left as they are
};

// One status for the whole Run, its steps in Run order: "Done: 4 files patched and renamed,
// 3 files translated into 36 files, 6 files edited, 2 files already up to date. Backup created.";
// "Dry run: ..." without the backup sentence; "Nothing to do: no box is ticked." for a Run without a step.
QString statusText(const RunTally &tally);

// A Run stopped on request: how many files it had put in place, and that nothing else changed.
QString cancelledStatusText(int filesDone);

} // namespace pm
