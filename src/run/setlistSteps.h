// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Runs that take setlists and bundles apart and put them together: extract (a container's
// presets or setlists as new files), put (presets into slots of a container, replaced as one
// file) and assemble (a new container from presets or setlists on a template).

#include "plan/runPlan.h"

#include <QJsonObject>
#include <QString>

namespace pm {

struct StepContext;
struct RunReport;

// What the step did, for the status text and the journal's counts.
struct SetlistTally {
    int done = 0;    // files extracted; slots replaced; parts assembled
    int skipped = 0; // extract: unnamed slots left out
};

SetlistTally setlistStep(StepContext &ctx, const SetlistWork &work);

// "Done: 64 presets extracted.", "Done: 5 slots replaced in Live.h5s. Backup created.",
// "Done: 12 presets assembled into New.h5s."; "Dry run: ..." without the backup sentence.
QString setlistStatusText(const SetlistWork &work, const SetlistTally &tally, const RunReport &report);
QJsonObject setlistCounts(const SetlistWork &work, const SetlistTally &tally);

} // namespace pm
