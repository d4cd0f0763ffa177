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
    std::optional<int> edited;     // edited (a file that already held the values counts)
    bool backupMade = false;       // at least one backup copy was written or kept
    bool dryRun = false;
};

// One status for the whole Run, its steps in Run order: "Done: 4 files patched and renamed,
// 3 files translated, 6 files edited. Backup created."; "Dry run: ..." without the backup
// sentence; "Nothing to do: no box is ticked." for a Run without a step.
QString statusText(const RunTally &tally);

// A Run stopped on request: how many files it had put in place, and that nothing else changed.
QString cancelledStatusText(int filesDone);

} // namespace pm
