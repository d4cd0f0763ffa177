// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/setlistPlan.h"

#include "plan/inputDefaults.h"

namespace pm {

// Builds the plan for work on a setlist or bundle, and lists the consecutive slots such work
// covers; the two helpers are independent and keep no state.
RunPlan setlistPlan(SetlistWork work, DeviceVariant written, bool dryRun, bool backup)
{
    RunPlan plan;
    plan.dryRun = dryRun;
    // Inputs a converted record holds that the written model's family lacks.
    plan.inputs = defaultInputs(written);
    work.backup = work.action == SetlistWork::Action::Put && backup;
    plan.setlistWork = std::move(work);
    return plan;
}

std::optional<std::vector<ops::Slot>> slotsFrom(FileKind kind, ops::Slot first, int count)
{
    constexpr int kSlots = 64;
    const int start = first.setlist * kSlots + first.index;
    // Testing both ends is enough for a consecutive run: {1, 62} with count 4 starts at 126 and
    // ends at 129, which is {2, 1}.
    if (count < 1 || !ops::hasSlot(kind, first) ||
        !ops::hasSlot(kind, ops::Slot{(start + count - 1) / kSlots, (start + count - 1) % kSlots}))
        return std::nullopt;
    std::vector<ops::Slot> slots;
    for (int i = start; i < start + count; ++i)
        slots.push_back(ops::Slot{i / kSlots, i % kSlots});
    return slots;
}

} // namespace pm
