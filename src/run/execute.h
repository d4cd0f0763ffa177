// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carrying out a RunPlan in a directory.

#include "plan/runPlan.h"
#include "run/directoryLock.h"
#include "run/runReport.h"

#include <QString>
#include <functional>

namespace pm {

struct RunOptions {
    // Called from the Run's thread after each file: files done, files selected so far.
    std::function<void(int done, int total)> progress;
    // How the Run waits while another Run holds the directory (see run/directoryLock.h).
    DirectoryLock::Waiting lockWaiting;
    // Who asked for the Run, for its journal: "convert", "edit", "translate", or the window's tab.
    QString origin;
    // Asked from the Run's threads before each file and between steps; once it answers true the
    // Run stops after the files in hand, drops the step's batch unwritten and reports cancelled.
    std::function<bool()> cancelRequested;
    // Whether the report lists every path written, renamed and backed up, the journal's entries and
    // (outside a dry run) a row per file; without, it holds the counts and failures only, and the
    // Run's memory stays the same whatever the size of the directory.
    bool keepFileLists = true;
};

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
void removeRunLeftovers(const QString &directory, const QString &backupDirectory);

} // namespace pm
