// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a Run is carried out: progress, waiting for the directory's lock, cancelling, what its
// report keeps, and who asked for it.

#include "fs/directoryLock.h"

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

} // namespace pm
