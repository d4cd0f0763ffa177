// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plan in words: the edit values by the names the lists show ("amp 1 Treadplate, cab 1 No Cab"),
// one line for a Run's history ("convert to 500 from 500X: 12 files"), and the plan as JSON for the
// journal of a Run.

#include "plan/runPlan.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace pm {

// The fields `edit` sets and the amp direction, in the order the edit pass writes them, by name;
// inputs named in the input family of `target`. Empty when the pass changes no field.
QString editDescription(const EditValues &edit, AmpDirection direction, DeviceVariant target);

// What the plan does, for a history line, with the number of files the Run changed.
QString planSummary(const RunPlan &plan, int files);

QJsonObject planToJson(const RunPlan &plan);

// What happens to one file, as a preview and a dry run show it: what is done, then why (part of)
// it is left as it is, each said once ("backed up; translated to A00000.h3e"; "left unchanged:
// name taken: B.h5e", where the reason itself ends in ", left unchanged").
QString outcomeText(const QStringList &done, const QStringList &failures);

} // namespace pm
