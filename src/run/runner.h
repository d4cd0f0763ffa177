#pragma once
// The Run of each tab, as a function of the selections and the chosen directory.

#include "model/deviceVariant.h"
#include "ops/selections.h"
#include "run/runReport.h"
#include "run/selections.h"

#include <QString>
#include <atomic>
#include <functional>

namespace pm {

// State that belongs to the window's lifetime and survives from one Run to the next.
struct RunState {
    EditSelection edit;
    InputSelection input;
};

struct RunOptions {
    bool dryRun = false; // report what would change; write nothing, backups included
    // Called from the Run's thread after each file: files done, files selected so far.
    std::function<void(int done, int total)> progress;
};

// The Run of an HD 500-family tab (HD 500, HD 500X, HD Desktop, HD Pro, HD ProX).
RunReport runFamilyTab(DeviceVariant tab, const Selections &selections, const QString &directory, RunState &state,
                       const RunOptions &options = {});

// The Run of the HD 300 / 400 tab.
RunReport run300(const Selections &selections, const QString &directory, RunState &state,
                 const RunOptions &options = {});

// Status texts of a tab, as the label shows them.
QString runStatusText(DeviceVariant tab, const Selections &s, int convertedCount, int modifiedCount);
QString translateStatusText(bool backupTicked, int convertedCount);

} // namespace pm
