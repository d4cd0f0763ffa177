// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Undoing a Run, and the history of a directory's Runs, from the journals the Runs left.
//
// Undo reverses the most recent Run that is neither undone nor itself an undo (or the Run asked
// for by number): every file still exactly as that Run left it is put back as it was, name
// included; a file it created is removed. A file changed, removed or renamed since is left as it
// is and reported. Undo writes as a Run does (one batch, one flush, renames that never replace a
// name that was free), keeps a journal of its own, so it can be undone in turn, and marks the Run
// it reversed as undone. It never touches backup/. A journal it cannot read makes it refuse.

#include "journal/journalFile.h"
#include "journal/undoPlan.h"
#include "run/execute.h"

#include <QList>
#include <QString>

namespace pm {

struct UndoOptions {
    bool dryRun = false;
    journal::RunNumber run = 0;         // the number of the Run to undo; 0 for the most recent one
    DirectoryLock::Waiting lockWaiting; // as for a Run
    // Whether the report lists what happens to each file (a dry run shows it); without, only the
    // counts and failures, and an undo's memory does not grow with the Run's files.
    bool keepItems = true;
};

struct UndoReport {
    RunReport report;       // status, failures, written and removed files, the undo's journal number
    journal::RunNumber undoneRun = 0; // the Run reversed (0 when none)
    QString undoneSummary;  // its history line
    QList<journal::UndoItem> items; // per file of that Run: put back, removed, already back or left
};

UndoReport undoRun(const QString &directory, const UndoOptions &options);

// One line of the history, newest first.
struct HistoryEntry {
    journal::RunNumber number = 0;
    QDateTime time;
    QString command;
    QString summary;   // the Run's own, or for a Run killed before its end what is known of it
    bool interrupted = false; // killed before its end
    bool undone = false;
    bool partlyUndone = false; // an undo put back some of its files, not all
    int accounts = 0;          // accounts of translations its journal keeps (diff DIR --run N shows them)
    journal::RunNumber undoes = 0;
    QString problem; // why its journal cannot be read (then the rest is empty)
};
QList<HistoryEntry> history(const QString &directory);

} // namespace pm
