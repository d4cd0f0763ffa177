// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two ways a Run's report is written: as text (the dry-run list, the status text as the last
// line of standard output, "PATH: reason" per failure on standard error) and as one JSON object.

#include "run/runReport.h"

#include <QJsonObject>
#include <QTextStream>

namespace pm::cli {

void writeReportText(QTextStream &out, QTextStream &err, const RunReport &report);

QJsonObject reportJson(const RunReport &report);
void writeReportJson(QTextStream &out, const RunReport &report);

} // namespace pm::cli
