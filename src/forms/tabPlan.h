// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Run of a tab: the window's boxes turned into one RunPlan. Every cross-tab rule of the window
// lives here: the backup boxes of all tabs take part, the edit choices are read from all five
// family tabs (the last ticked tab decides), the input choices likewise with the HD Desktop first.

#include "forms/selections.h"
#include "plan/runPlan.h"
#include "run/execute.h"

#include <QString>

namespace pm {

// What the window keeps from one Run to the next.
struct RunState {
    EditSelection edit;
    InputSelection input;
};

// The plan of the Run of `tab` (DeviceVariant::Hd300 stands for the HD 300 / 400 tab). A family
// tab's Run reads the edit and input choices into `state` first, as the window does on every Run.
RunPlan planForTab(DeviceVariant tab, const Selections &selections, RunState &state, bool dryRun = false);

// planForTab, then the Run of that plan.
RunReport runTab(DeviceVariant tab, const Selections &selections, const QString &directory, RunState &state,
                 const RunOptions &options = {}, bool dryRun = false);

} // namespace pm
