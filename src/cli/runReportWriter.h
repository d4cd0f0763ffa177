// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two ways a Run's report is written: as text (the dry-run list, the status text as the last
// line of standard output, "PATH: reason" per failure on standard error) and as one JSON object.

#include "run/runReport.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

namespace pm::cli {

// What a command adds to the report for the files a step listed: lines shown under the file in a
// dry run, and a JSON object kept with it (in the "plan" entries of a dry run, in "files" after a
// Run).
struct FileNotes {
    QHash<QString, QStringList> text; // by absolute path
    QHash<QString, QJsonObject> json;
    QString jsonKey; // the key of the JSON objects: "translation"
};

void writeReportText(QTextStream &out, QTextStream &err, const RunReport &report, const FileNotes &notes = {});

QJsonObject reportJson(const RunReport &report, const FileNotes &notes = {});
void writeReportJson(QTextStream &out, const RunReport &report, const FileNotes &notes = {});

} // namespace pm::cli
