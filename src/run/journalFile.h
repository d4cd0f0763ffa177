// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The journals of a directory on disk (DIR/.patchmorph/runs/NNNNNN.json), and the recorder a Run
// writes its journal with.
//
// A Run writes its journal ahead of each batch: before the first file of the batch is put in
// place, the journal on disk lists every change already put in place and every change of the
// batch, and is flushed. A Run killed at any moment therefore leaves no journal (nothing was put
// in place yet) or one that covers everything that was; undo finds a change that was never put in
// place still as it was and leaves it. Once the Run ends, the journal is rewritten with what was
// put in place and the Run's counts, or removed when nothing was.

#include "run/journal.h"
#include "run/result.h"

#include <QList>
#include <QString>

namespace pm::journal {

// DIR/.patchmorph/runs
QString runsDirectory(const QString &directory);

struct StoredRun {
    QString path;
    int number = 0;
    std::optional<RunRecord> run; // unset when the file cannot be read as a journal
    QString error;
};
// Every journal of the directory, oldest first (by number).
QList<StoredRun> storedRuns(const QString &directory);

// Writes `run` as DIR/.patchmorph/runs/<number>.json through a staged file, replacing a journal of
// that number only with `replace`, and flushes it and its directory.
Result<void> writeRun(const QString &directory, const RunRecord &run, bool replace);

class Recorder {
public:
    // `header` holds the command, options and time; number, files and counts are the recorder's.
    Recorder(QString directory, RunRecord header);

    // Before a batch is put in place: the journal lists what is in place and `pending`.
    Result<void> writeAhead(const QList<FileEntry> &pending);
    // A change of the batch that was put in place.
    void placed(const FileEntry &entry) { m_run.files << entry; }
    // Once the Run ends: the journal holds what was put in place, with `summary` and `counts`; it is
    // removed when nothing was. Gives the journal's number (0 when there is none).
    Result<int> finish(const QString &summary, const QJsonObject &counts);

    const RunRecord &run() const { return m_run; }

private:
    QString m_directory;
    RunRecord m_run;
    bool m_written = false;
};

} // namespace pm::journal
