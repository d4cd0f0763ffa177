// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A comparison in words, line by line, as `diff` prints it and the window shows it: the file's
// fields, each change across its presets with their number, then each preset that differs.

#include "describe/presetDiff.h"

#include <QStringList>
#include <functional>

namespace pm::describe {

struct DiffDetail {
    bool values = false; // each changed parameter with its old and new value
    bool bytes = false;  // where the other bytes lie
};

// How a name out of a file is shown (names may hold bytes that are not text).
using ShownName = std::function<QString(const QString &)>;

// "set 3, preset 12" in a bundle, "preset 12" in a setlist, "preset" for a preset file.
QString slotText(const FileDiff &d, const PresetDiff &p);

// Every line, each starting with `indent`.
QStringList diffLines(const FileDiff &d, const DiffDetail &detail, const ShownName &shown, const QString &indent = {});

// The changes of a file in one line: "amp 1: Treadplate → Flip Top in 64 presets; input 1: Variax →
// Guitar in 12 presets", with the file's own fields first; "no change" when there is none.
QString toneLine(const FileDiff &d, const ShownName &shown);

} // namespace pm::describe
