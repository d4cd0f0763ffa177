// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one Run did: the counts and status texts the window shows, the files it wrote, renamed
// and backed up, and every failure with its reason.

#include "journal/journal.h"
#include "run/statusText.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pm {

struct Failure {
    QString path;
    QString reason;
    // The file a step listed that this failure belongs to (a translation source for the failure
    // of one of its outputs); empty for a failure of the Run as a whole.
    QString owner{};
    bool operator==(const Failure &other) const { return path == other.path && reason == other.reason; }
};

// What a Run did (or, in a dry run, would do) to one file a step listed, in words: one row of the
// preview.
struct FileOutcome {
    QString file;          // absolute path of the file the step listed
    QStringList done;      // "converted to NAME", "edited: amp 1 Treadplate", "translated to NAME", ...
    QStringList failures;  // why (part of) it was left as it is
    // A translation source: the names of the outputs written, and of those that held their bytes
    // already (both are in `done` too, in words).
    QStringList outputs{};
    QStringList upToDate{};
    bool operator==(const FileOutcome &) const = default;
};

struct Rename {
    QString from;
    QString to;
    bool operator==(const Rename &) const = default;
};

struct RunReport {
    QString statusText;        // the status label's final text
    QStringList written;       // absolute paths of files written (changed in place or created)
    QList<Rename> renamed;
    QStringList removed;       // absolute paths of files removed outright (by an undo)
    QStringList backedUp;      // absolute paths of the backup copies made
    QList<Failure> failures;
    int filesSelected = 0;     // files the Run set out to handle (for progress)
    int filesDone = 0;         // files handled in the batches that were put in place
    bool dryRun = false;
    bool cancelled = false;    // stopped on request: the step in hand changed nothing
    QString error;             // why the Run could not start at all (then it changed nothing)
    RunTally tally;            // the files each step handled without a failure
    QList<FileOutcome> outcomes; // per step and listed file, in Run order
    QList<journal::FileEntry> journal; // what was put in place, in order (not in a dry run)
    qint64 journalNumber = 0;          // the number of the Run's journal; 0 when none was written

    bool ok() const { return failures.isEmpty() && error.isEmpty() && !cancelled; }
};

} // namespace pm
