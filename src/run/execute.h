// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carrying out a RunPlan in a directory.

#include "plan/runPlan.h"
#include "run/runOptions.h"
#include "run/runReport.h"

#include <QString>
#include <functional>

namespace pm {

class DirectoryTransaction;

// Runs the steps of `plan` in `directory`: the conversions in order, the translation of HD 300/400
// presets, the edit pass, and the translation into HD 300/400 presets. Each step discovers its
// files, prepares their changes and puts them in place in batches of a bounded size. The Run holds the
// directory's lock throughout; a Run that cannot take it, or whose directory is missing or cannot
// be listed, changes nothing and says why (the report's error).
// "No such directory: PATH" or "Cannot read directory: PATH"; empty when a Run can list and enter
// the directory.
QString directoryProblem(const QString &directory);

RunReport execute(const RunPlan &plan, const QString &directory, const RunOptions &options = {});

// Removes the temporary files a killed Run (or undo) left in the directory, in backup/ and among
// the journals (each a real directory, never reached through a link). Only under the directory's
// lock: then no other Run stages files there, so every file of that kind is a leftover.
void removeRunLeftovers(const DirectoryTransaction &transaction, const QString &directory,
                        const QString &backupDirectory);

} // namespace pm
