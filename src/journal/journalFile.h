// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The journals of a directory on disk (DIR/.patchmorph/runs/NNNNNN.json), and the recorder a Run
// writes its journal with.
//
// A Run writes its journal ahead of each batch: before the first file of the batch is put in
// place, the batch's changes are appended to the journal on disk and flushed. A Run killed at any
// moment therefore leaves no journal (nothing was put in place yet) or one that covers everything
// that was; undo finds a change that was never put in place still as it was and leaves it. After
// each batch the changes that were not put in place after all are noted, and once the Run ends its
// summary and counts; a journal of a Run that put nothing in place is removed. The journal is only
// ever appended to, so a Run of any size holds none of its entries once they are written.

#include "fs/platform.h"
#include "fs/result.h"
#include "journal/journal.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace pm::journal {

// DIR/.patchmorph/runs
QString runsDirectory(const QString &directory);

// DIR/.patchmorph/runs held open, each of its two names opened inside the one before without
// following a link: while it is held, every path below it is resolved against it, so no journal is
// read, written or removed through a link to another directory.
class RunsDirectory {
public:
    // With `create`, the missing directories are made. Fails with ENOENT when one is missing (and
    // not made), ENOTDIR with a clear reason when either name is a link or not a directory.
    static Result<RunsDirectory> open(const QString &directory, bool create);
    const QString &path() const { return m_path; }

private:
    QString m_path;
    platform::DirectoryBinding m_directory, m_patchmorph, m_runs;
};

// Removes the temporary files a killed Run left among the journals (see fs::removeTemporaryFiles);
// nothing when the journals' directory is missing, a link or not a directory.
void removeTemporaryJournalFiles(const QString &directory);

struct StoredRun {
    QString path;
    RunNumber number = 0;
    std::optional<RunRecord> run; // unset when the file cannot be read as a journal
    QString error;
};
// Every journal of the directory, oldest first (by number).
QList<StoredRun> storedRuns(const QString &directory);
// The same journals with what the history shows of each (see summaryFromLines): the first line
// and the last few kilobytes of each are read, not its entries. A journal those cannot tell about
// (an earlier version, a Run killed before its end) is read whole.
QList<StoredRun> storedSummaries(const QString &directory);

// Where each journal of the directory is, oldest first (by number), without reading any.
struct StoredJournal {
    QString path;
    RunNumber number = 0;
    QString error; // why the journals cannot be read at all (then number is 0)
};
QList<StoredJournal> storedJournals(const QString &directory);

// Writes `run` as DIR/.patchmorph/runs/<number>.json through a staged file, replacing a journal of
// that number only with `replace`, and flushes it and its directory.
Result<void> writeRun(const QString &directory, const RunRecord &run, bool replace);

// One journal read for undoing its Run: its header and what it says of its end and of undo, and
// each entry that was put in place known by its names and where its line lies; the entry itself is
// read back from the file when asked for (from any thread), so that undoing a Run of any size
// never holds all of its old bytes at once.
class JournalReader {
public:
    static std::optional<JournalReader> open(const QString &path, QString *error);

    const QString &path() const { return m_path; }
    // The Run as its journal describes it, without its entries.
    const RunRecord &run() const { return m_run; }
    qsizetype size() const { return qsizetype(m_lines.size()); }
    // The names before and after of entry `i` (empty where it has none).
    std::pair<QString, QString> names(qsizetype i) const { return {m_names.at(2 * i), m_names.at(2 * i + 1)}; }
    std::optional<FileEntry> entry(qsizetype i, QString *why) const;
    // Appends the undo's mark to the journal, flushed (a journal of the first version is written
    // anew with it).
    Result<void> mark(bool undone, bool partly) const;

private:
    struct Line {
        qint64 offset = 0;
        qint64 length = 0;
    };
    QString m_path;
    RunRecord m_run;
    std::vector<Line> m_lines;
    // Two names by entry, before and after, held compactly: a Run's names are most of what undo
    // holds for the whole of it.
    class Names {
    public:
        void append(const QString &name);
        QString at(qsizetype i) const;
        qsizetype size() const { return qsizetype(m_starts.size()); }
        void keepOnly(const std::vector<bool> &entries); // by entry, two names each

    private:
        static constexpr quint64 kWide = quint64(1) << 63; // the name is kept in UTF-16, not Latin-1
        QByteArray m_text;
        std::vector<quint64> m_starts;
    };
    Names m_names;
    bool m_version1 = false;
    QList<FileEntry> m_whole; // a journal of the first version, read whole
    std::shared_ptr<platform::FileDescriptor> m_file;
};

// A set of file names held exactly and compactly: each name once, a byte a character where every
// character fits in one (most names), else its UTF-16 units, in blocks of 64 KiB, found through an
// open table of references by hash. Some forty bytes a name where a QSet<QString> takes eighty.
class NameSet {
public:
    bool contains(QStringView name) const;
    void insert(QStringView name);

private:
    using Ref = std::uint32_t; // block << 16 | offset
    static constexpr std::size_t kBlockBytes = std::size_t(1) << 16;
    // The slot that holds `name`, or the free one where it would go.
    std::size_t slotOf(QStringView name) const;
    bool holds(Ref ref, QStringView name) const;
    Ref store(QStringView name);
    void grow();

    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = kBlockBytes;   // of the last block
    std::vector<std::uint32_t> m_slots; // a reference plus one, 0 when free
    std::size_t m_count = 0;
};

// Counts the files of a Run from its entries in order: a change to a name an earlier change left
// (a file converted, then edited under its new name) is the same file's, counted once.
class FileCount {
public:
    void add(const QString &before, const QString &after)
    {
        if (before.isEmpty() || !m_left.contains(before))
            ++m_files;
        if (!after.isEmpty())
            m_left.insert(after);
    }
    qsizetype files() const { return m_files; }

private:
    qsizetype m_files = 0;
    NameSet m_left; // names the changes left
};

class Recorder {
public:
    // `header` holds the command, options and time; number, files and counts are the recorder's.
    Recorder(QString directory, RunRecord header);

    // Before a batch is put in place: its changes are in the journal on disk. With
    // `flushFollows` the caller flushes the directory's file system before it puts the first change
    // in place, which then takes the journal along (unless the journal is on another one). Gives
    // the number of the batch's first change among those written, for settle.
    Result<qsizetype> writeAhead(const QList<FileEntry> &pending, bool flushFollows = false);
    // After the batch whose first change is `first` (what writeAhead gave) and whose changes are
    // `pending`: for each of them, in order, whether it was put in place. Batches are settled in
    // the order they were written ahead; the next one may be written ahead before this is.
    Result<void> settle(qsizetype first, const QList<FileEntry> &pending, const QList<bool> &placed);
    // Lines kept beside the entries placed (a translation's account): appended, and flushed with
    // the next batch or the end.
    Result<void> note(const QList<QByteArray> &lines);
    // Once the Run ends: the journal gets `summary` and `counts`; it is removed when nothing was put
    // in place. Gives the journal's number (0 when there is none).
    Result<RunNumber> finish(const QString &summary, const QJsonObject &counts);
    // Changes put in place so far, and accounts of translations kept.
    qsizetype placedCount() const
    {
        const std::lock_guard lock(m_lock);
        return m_placed;
    }
    qsizetype notedCount() const
    {
        const std::lock_guard lock(m_lock);
        return m_noted;
    }
    // Files changed so far: a change to a name an earlier change of the Run left (a file converted,
    // then edited under its new name) is the same file's, counted once.
    qsizetype placedFiles() const
    {
        const std::lock_guard lock(m_lock);
        return m_placedFiles.files();
    }

private:
    Result<void> create(const QByteArray &firstLines);
    Result<void> append(const QByteArray &lines, bool flush = true);

    QString m_directory;
    RunRecord m_header;
    std::optional<RunsDirectory> m_runs; // held from the journal's creation on
    QString m_path;                      // the journal, once it is written
    platform::FileDescriptor m_file;     // open for appending
    // One batch may be written ahead while the one before it is settled.
    mutable std::mutex m_lock;
    qsizetype m_entries = 0; // "file" lines written
    qsizetype m_placed = 0;
    qsizetype m_noted = 0;
    FileCount m_placedFiles;
    bool m_sameFileSystem = false;                   // the journal is on the directory's file system
};

} // namespace pm::journal
