#pragma once
// What one Run did: the counts and status texts the window shows, the files it wrote, renamed
// and backed up, and every failure with its reason.

#include <QList>
#include <QString>
#include <QStringList>

namespace pm {

struct Failure {
    QString path;
    QString reason;
    bool operator==(const Failure &) const = default;
};

struct Rename {
    QString from;
    QString to;
    bool operator==(const Rename &) const = default;
};

struct RunReport {
    int convertedCount = 0;
    int modifiedCount = 0;
    QString statusText;        // the status label's final text
    QStringList statusSteps;   // the text of each status step, in order
    QStringList written;       // absolute paths of files written (changed in place or created)
    QList<Rename> renamed;
    QStringList backedUp;      // absolute paths of the backup copies made
    QList<Failure> failures;
    int filesSelected = 0;     // files the Run set out to handle (for progress)
    int filesDone = 0;         // files handled in the batches that were put in place
    bool dryRun = false;
    bool cancelled = false;    // stopped on request: the step in hand changed nothing
    QString error;             // why the Run could not start at all (then it changed nothing)

    bool ok() const { return failures.isEmpty() && error.isEmpty() && !cancelled; }
};

} // namespace pm
