// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two ways `diff` writes a comparison: as text and as a JSON object, both from the same typed
// comparison.

#include "describe/presetDiff.h"

#include <QJsonObject>
#include <QTextStream>

namespace pm::cli {

struct DiffDetail {
    bool values = false; // each changed parameter with its old and new value
    bool bytes = false;  // where the other bytes lie
};

// "set 3, preset 12" in a bundle, "preset 12" in a setlist, "preset" for a preset file.
QString slotText(const describe::FileDiff &d, const describe::PresetDiff &p);

// Every change, indented by `indent`, and the slots left as they were.
void writeDiffText(QTextStream &s, const describe::FileDiff &d, const DiffDetail &detail, const QString &indent = {});

QJsonObject diffJson(const describe::FileDiff &d, const DiffDetail &detail);

} // namespace pm::cli
