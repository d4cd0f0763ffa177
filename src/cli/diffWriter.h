// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two ways `diff` writes a comparison: as text and as a JSON object, both from the same typed
// comparison.

#include "describe/diffText.h"

#include <QJsonObject>
#include <QTextStream>

namespace pm::cli {

using describe::DiffDetail;

// Every change, indented by `indent`, and the slots left as they were.
void writeDiffText(QTextStream &s, const describe::FileDiff &d, const DiffDetail &detail, const QString &indent = {});

QJsonObject diffJson(const describe::FileDiff &d, const DiffDetail &detail);

} // namespace pm::cli
