// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plan of a Run that takes a setlist or bundle apart or puts one together, built the same way
// from the command line's options and from the window's library.

#include "ops/slots.h"
#include "plan/runPlan.h"

#include <optional>
#include <vector>

namespace pm {

// `work` as a plan whose written files are for `written`: a record converted from another input
// family gets that model's default inputs, and a put backs up the container unless `backup` is off.
RunPlan setlistPlan(SetlistWork work, DeviceVariant written, bool dryRun, bool backup = true);

// `count` slots of a container of `kind` from `first` on, running on into the next setlist of a
// bundle; none when they do not fit.
std::optional<std::vector<ops::Slot>> slotsFrom(FileKind kind, ops::Slot first, int count);

} // namespace pm
