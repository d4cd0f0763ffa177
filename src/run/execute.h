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
};

// Runs the steps of `plan` in `directory`: the conversions in order, the translation of HD 300/400
// presets, the edit pass, and the translation into HD 300/400 presets. Each step discovers its
// files, prepares every change in memory and puts them in place as one batch. The Run holds the
// directory's lock throughout; a Run that cannot take it changes nothing and says why.
RunReport execute(const RunPlan &plan, const QString &directory, const RunOptions &options = {});

} // namespace pm
