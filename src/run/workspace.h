#pragma once
// The chosen directory as one Run sees it, and the safe way every Run changes it.
//
// A step describes one FileChange per file: the backup copy, the new contents, a removal.
// Preparing a change writes its temporary files at once (the file's buffer can then go); several
// files are prepared side by side on a few threads, and their results are added to the batch in
// the order of the file list, so the report never depends on the threads. commit() then flushes
// the whole batch with one file-system flush, puts the backups in place, then the files, then
// flushes the directory. A crash therefore leaves every file either as it was or fully changed,
// and a file whose backup could not be made is never changed.
//
// In a dry run nothing is written: the changes go into the report and into an overlay, so that a
// later step of the same Run sees the files an earlier step would have renamed or written.

#include "run/discovery.h"
#include "run/fileAccess.h"
#include "run/runReport.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace pm {

// The contents of a file as the Run would see it now (used by dry runs to compute a file that an
// earlier step would have written).
using ContentSource = std::function<fs::FileContents()>;

struct FileChange {
    QString subject;              // the file handled; failures are reported against it
    QString backupName;           // file name of the copy in backup/; empty for none
    QByteArray backupBytes;
    std::optional<unsigned> backupMode; // permission bits the copy keeps
    QString target;               // absolute path written; empty for none
    QByteArray bytes;             // the target's new contents
    bool targetMustBeFree = false; // a conversion never replaces a file
    // The target was free when the change was made (a new translation output): a file that
    // appears there before the change is put in place is a user's file without a backup copy, and
    // is not replaced.
    bool targetWasFree = false;
    std::optional<unsigned> mode; // permission bits of the file being replaced
    QString removeAfter;          // removed once the target is in place (the converted file)
    // The subject as this Run read it. When set, the change is only put in place while the
    // subject is still that file: a file another program saved or removed meanwhile is neither
    // replaced nor removed.
    std::optional<fs::FileStamp> subjectAsRead;
    QString renamedTo;            // for the report: subject is renamed (converted) to this path
    ContentSource dryContents;    // dry run: how to compute `bytes` again when a later step reads it
};

class Workspace;

// What handling one file produced, in order: failures and prepared changes. Filled on a worker
// thread, added to the batch by Workspace::add on the Run's thread.
class FileResult {
public:
    explicit FileResult(const Workspace &ws) : m_ws(&ws) {}
    void fail(const QString &path, const QString &reason);
    // Prepares the change now (its temporary files are written here).
    void stage(FileChange change);

private:
    friend class Workspace;
    struct Staged {
        FileChange change;
        QString backupTemp;
        QString targetTemp;
        bool failed = false;
    };
    const Workspace *m_ws;
    std::vector<std::variant<Failure, Staged>> m_entries;
};

class Workspace {
public:
    Workspace(const QString &directory, bool dryRun, RunReport &report);
    ~Workspace();
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    const QString &directory() const { return m_directory; }
    bool dryRun() const { return m_dryRun; }
    // Absolute path of a file directly in the directory.
    QString pathOf(const QString &fileName) const;
    QString backupDirectory() const;

    // These read the state of the Run; they may be called from several threads at once while
    // files are prepared (nothing changes that state until the next add or commit).
    FoundFiles find(const QList<QStringList> &filterLists) const;
    fs::FileContents read(const QString &path) const;
    // A source that reads `path` as it is now (virtual in a dry run, real otherwise).
    ContentSource sourceOf(const QString &path) const;
    fs::PathKind kind(const QString &path) const;
    // Whether this Run already wrote `path` (then it holds no user's file any more).
    bool wroteThisRun(const QString &path) const { return m_written.contains(path); }

    // Adds the results of one file to the batch, in the order of the file list.
    void add(FileResult &&result);
    // Puts every change of the batch in place.
    void commit();

private:
    friend class FileResult;
    using Staged = FileResult::Staged;
    std::variant<Failure, Staged> prepare(FileChange change) const;
    std::variant<Failure, Staged> prepareDry(FileChange change) const;
    void fail(const QString &path, const QString &reason);
    void commitDry();
    static void discard(Staged &s);

    QString m_directory;
    bool m_dryRun;
    RunReport &m_report;
    std::vector<Staged> m_staged;
    QSet<QString> m_claimed;      // names that staged conversions are about to take
    QHash<QString, std::size_t> m_pendingTargets; // files the batch replaces, by index in m_staged
    QHash<QString, std::size_t> m_pendingBackups; // backup/NAME copies the batch makes, likewise
    QSet<QString> m_written;      // paths written by this Run
    QSet<QString> m_backupNames;  // backup/NAME copies made by this Run
    // Dry-run overlay.
    QHash<QString, ContentSource> m_virtual;
    QSet<QString> m_removed;
};

} // namespace pm
