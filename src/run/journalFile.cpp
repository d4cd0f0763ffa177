// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/journalFile.h"

#include "run/fileAccess.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace pm::journal {

namespace {

// Keeps each Run's journal as a numbered file, lists and parses those already there, and drives
// one Run's journal from first batch to end. The Recorder keeps the changes reported as placed;
// writeAhead puts those plus the pending batch on disk, and finish rewrites the file or removes
// it. The call order is writeAhead, then placed for each change that went in, then finish. Both go
// through writeRun for writing, and the number chosen at the first successful write is kept for
// every later one.
QString pathOf(const QString &directory, int number)
{
    return runsDirectory(directory) + QLatin1Char('/') + fileNameOf(number);
}

// Names that numberOf does not accept count as 0, so an empty or absent directory gives 0 and the
// first journal is number 1. With journals 3 and 7 the result is 7 and the next is 8: gaps are not
// filled.
int highestNumber(const QString &directory)
{
    int highest = 0;
    const QStringList names = QDir(runsDirectory(directory)).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        highest = std::max(highest, numberOf(name).value_or(0));
    return highest;
}

} // namespace

QString runsDirectory(const QString &directory)
{
    const QString base = directory.isEmpty() ? QStringLiteral(".") : directory;
    return QDir::cleanPath(QDir(base).absolutePath()) + QLatin1Char('/') + QLatin1String(kRunsDirectory);
}

QList<StoredRun> storedRuns(const QString &directory)
{
    QList<StoredRun> runs;
    const QString dir = runsDirectory(directory);
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const std::optional<int> number = numberOf(name);
        if (!number)
            continue;
        // A journal that cannot be read or parsed is still listed, with its number taken from the
        // file name and the reason in `error`, so one bad file does not hide the others.
        StoredRun stored;
        stored.path = dir + QLatin1Char('/') + name;
        stored.number = *number;
        const Result<fs::FileContents> read = fs::readRegularFile(stored.path);
        if (!read) {
            stored.error = read.error().reason;
        } else {
            stored.run = fromJson(read->bytes, &stored.error);
            if (stored.run && stored.run->number != *number) {
                stored.run.reset();
                stored.error = QStringLiteral("damaged journal: its number is not its name's");
            }
        }
        runs << stored;
    }
    std::sort(runs.begin(), runs.end(), [](const StoredRun &a, const StoredRun &b) { return a.number < b.number; });
    return runs;
}

Result<void> writeRun(const QString &directory, const RunRecord &run, bool replace)
{
    const QString runs = runsDirectory(directory);
    const QString parent = QFileInfo(runs).absolutePath();
    if (Result<void> made = fs::ensureDirectory(parent); !made)
        return made;
    if (Result<void> made = fs::ensureDirectory(runs); !made)
        return made;
    const QString path = pathOf(directory, run.number);
    Result<fs::StagedFile> staged = fs::StagedFile::write(path, toJson(run), 0644u);
    if (!staged)
        return staged.error();
    // The contents are flushed before the journal gets its name, so that a crash cannot leave the
    // name on unfinished contents; the directory flush at the end then makes the name itself last.
    if (Result<void> flushed = fs::flushFileSystem(runs); !flushed)
        return flushed;
    Result<void> placed = replace ? staged->replace(path) : staged->placeIfFree(path);
    if (!placed)
        return placed;
    return fs::flushDirectory(runs);
}

Recorder::Recorder(QString directory, RunRecord header) : m_directory(std::move(directory)), m_run(std::move(header))
{
    m_run.files.clear();
}

Result<void> Recorder::writeAhead(const QList<FileEntry> &pending)
{
    if (pending.isEmpty())
        return {};
    // The pending changes go into a copy: m_run takes a change only through placed(), so a batch
    // that stops halfway leaves no unplaced change in the final journal.
    RunRecord ahead = m_run;
    ahead.files << pending;
    if (m_written)
        return writeRun(m_directory, ahead, true);
    // A new number, one more than the highest in use; the directory's lock keeps other Runs out,
    // and a name that is taken all the same is never replaced.
    for (int attempt = 0; attempt < 8; ++attempt) {
        ahead.number = highestNumber(m_directory) + 1;
        const Result<void> written = writeRun(m_directory, ahead, false);
        if (written) {
            m_run.number = ahead.number;
            m_written = true;
            return written;
        }
        // Only a taken number is worth another attempt, which looks up the highest number again;
        // other errors go straight back.
        if (!written.error().reason.startsWith(QLatin1String("name taken")))
            return written;
    }
    return Error{QStringLiteral("no free journal number in ") + runsDirectory(m_directory)};
}

Result<int> Recorder::finish(const QString &summary, const QJsonObject &counts)
{
    if (!m_written)
        return 0;
    if (m_run.files.isEmpty()) {
        // Nothing was put in place after all: the Run leaves no journal.
        if (Result<void> removed = fs::removeFile(pathOf(m_directory, m_run.number)); !removed)
            return removed.error();
        if (Result<void> flushed = fs::flushDirectory(runsDirectory(m_directory)); !flushed)
            return flushed.error();
        return 0;
    }
    m_run.summary = summary;
    m_run.counts = counts;
    if (Result<void> written = writeRun(m_directory, m_run, true); !written)
        return written.error();
    return m_run.number;
}

} // namespace pm::journal
