// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plan in words: the edit values by the names the lists show ("amp 1 Treadplate, cab 1 No Cab"),
// one line for a Run's history ("convert to 500 from 500X: 12 files"), and the plan as JSON for the
// journal of a Run.

#include "plan/runPlan.h"

#include <QJsonObject>
#include <QString>

namespace pm {

// The fields `edit` sets and the amp direction, in the order the edit pass writes them, by name;
// inputs named in the input family of `target`. Empty when the pass changes no field.
QString editDescription(const EditValues &edit, AmpDirection direction, DeviceVariant target);

// What the plan does, for a history line, with the number of files the Run changed.
QString planSummary(const RunPlan &plan, int files);

QJsonObject planToJson(const RunPlan &plan);

} // namespace pm
