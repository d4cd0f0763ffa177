#pragma once
// The status texts of a Run's steps, as the window's label and the command line show them.

#include "plan/runPlan.h"

#include <QString>

namespace pm {

// After a conversion or an edit pass: "Done: N files edited." when the plan edits, otherwise
// "Done: N files patched and renamed.", each with " Backup created." when the plan reports it.
QString runStatusText(const RunPlan &plan, int convertedCount, int modifiedCount);
QString translateStatusText(bool reportBackup, int convertedCount);

} // namespace pm
