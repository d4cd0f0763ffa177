// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a Run of a directory's journal changed, file by file and preset by preset: each file as it
// was before the Run (the journal holds its old bytes) against the file as the Run left it (the
// file as it is now, taken back through the journals of later Runs as long as their hashes hold).

#include "describe/presetDiff.h"
#include "journal/journal.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace pm::describe {

struct RunFileChange {
    journal::Action action = journal::Action::ChangedInPlace;
    QString before; // file names in the directory; empty where there is none
    QString after;
    QString note;                 // why a side cannot be shown ("changed since the Run, ...")
    std::optional<FileDiff> diff; // both sides are known (its `problem` set when they cannot be compared)
};

struct RunChanges {
    QString problem; // no such Run, or its journal cannot be read
    journal::RunNumber number = 0;
    QString command;
    QString summary;
    std::vector<RunFileChange> files;
    // What each translation of the Run did, as its journal keeps it (translation steps only):
    // {"source", "to", "lines", "outputs", "text": [lines in words]}.
    QList<QJsonObject> accounts;
};

// Run `number` of `directory`, file by file in the Run's order. With `reversed` each file is
// compared the other way round: what taking the Run back would change. With `each`, every file's
// change is handed to it as soon as it is known (with the Run's number, command and summary) and
// not kept in the result.
// Asked before each file, `stop` ends the comparison early (the files so far are kept).
RunChanges runChanges(const QString &directory, journal::RunNumber number, bool reversed = false,
                      const std::function<void(const RunChanges &run, RunFileChange &&)> &each = {},
                      const std::function<bool()> &stop = {});

} // namespace pm::describe
