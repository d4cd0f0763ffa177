// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a plan would do to one file's tone, before the Run: the file's bytes put through the same
// pure transforms the Run's steps apply (a conversion's identity and inputs, then the edit pass),
// compared with the bytes as they are; for a translation source, the account of its translations.
// Reads the file; writes nothing.

#include "describe/presetDiff.h"
#include "plan/runPlan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace pm::describe {

// The file `fileName` of `bytes` after the plan's conversion and edit pass; unset when the plan
// leaves it as it is (a file of no model it converts or edits, or too short for its kind).
struct PlannedFile {
    QString name; // its name after the Run
    QByteArray bytes;
};
std::optional<PlannedFile> plannedFile(const RunPlan &plan, const QString &fileName, const QByteArray &bytes);

// What the Run would change in the file at `path`, in one line and in detail (preset by preset, or
// the translation's account): "no change" for a file the plan leaves as it is, "cannot be read: ..."
// for one it cannot read, and empty texts for a file that is not there (one an earlier step of the
// Run would write, such as a converted name: the file it is made from shows the change).
struct FileTone {
    QString summary;
    QStringList details;
};
FileTone plannedTone(const RunPlan &plan, const QString &path);

} // namespace pm::describe
