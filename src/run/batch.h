// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The changes one step makes, gathered before any is put in place.
//
// A step prepares several files side by side on a few threads; each file's failures and staged
// changes are held in a FileResult and added to the batch on the Run's thread in the order of the
// file list, so the report never depends on the threads. The batch settles what files of one step
// ask of each other: the first file listed takes a new name or writes a translation output (a
// later source that would write it too writes none of its outputs), and a file gets one backup
// copy however many changes ask for it.

#include "run/fileChange.h"
#include "run/runReport.h"

#include <QHash>
#include <QSet>
#include <variant>
#include <vector>

namespace pm {

// What stages the changes of a file result (the directory transaction): a real directory writes
// their staged files there and then.
class ChangeStager {
public:
    virtual Result<StagedChange> stage(FileChange change) const = 0;

protected:
    ~ChangeStager() = default;
};

// "X.h5e is already the translation of X.h3e, not written" (or "the conversion of").
QString alreadyWrittenReason(const QString &output, const QString &writtenFrom, bool conversion);

// What a staged change costs the batch that holds it, in halves of what a change can cost at most
// (two staged files open, the file it replaces held until its blocks are freed, its bytes in
// memory): 1 for a light one, a small new file at a name that was free (a translation's output),
// which holds one staged file and a few bytes; 2 for any other.
inline constexpr qsizetype kLightChangeBytes = 2048;
std::size_t costOf(const StagedChange &s);

// What handling one file produced, in order: failures and staged changes. Filled on a worker
// thread.
class FileResult {
public:
    // `owner` is the file the step listed; every failure and change of this result belongs to it.
    // `item` is its place among the files its producer handed in.
    FileResult(const ChangeStager &stager, QString owner, qsizetype item = 0)
        : m_stager(&stager)
        , m_owner(std::move(owner))
        , m_item(item)
    {
    }
    void fail(const QString &path, const QString &reason);
    // Stages the change now (a real directory writes its staged files here), or records why it
    // cannot be made.
    void stage(FileChange change);
    // Reports `reason` against `source` and drops every translation output of this file, those
    // staged already and those staged later: a source's outputs are written all or none.
    void refuseOutputs(const QString &source, const QString &reason);
    // `path` holds exactly the bytes the change would put there already: nothing is written or
    // copied for it, and it is counted as up to date.
    void upToDate(const QString &path) { m_upToDate << path; }
    const QStringList &upToDatePaths() const { return m_upToDate; }
    const QString &owner() const { return m_owner; }
    qsizetype item() const { return m_item; }
    // The changes staged so far, and the bytes they write (new contents and copies).
    std::size_t stagedChanges() const;
    qsizetype stagedBytes() const { return m_stagedBytes; }
    // What the changes staged so far cost a batch (costOf).
    std::size_t stagedCost() const;

    // The changes staged so far, in order.
    std::vector<const StagedChange *> staged() const;

private:
    friend class Batch;
    const ChangeStager *m_stager;
    QString m_owner;
    qsizetype m_item = 0;
    std::vector<std::variant<Failure, StagedChange>> m_entries;
    QStringList m_upToDate;
    bool m_outputsRefused = false;
    qsizetype m_stagedBytes = 0;
};

class Batch {
public:
    // Adds the results of one file; its failures, and those of changes the batch refuses, are the
    // batch's until it is taken.
    void add(FileResult &&result);
    bool isEmpty() const { return m_changes.empty(); }
    std::size_t size() const { return m_changes.size(); }
    // What the changes added cost (costOf).
    std::size_t cost() const { return m_cost; }
    // The bytes the batch's changes write (new contents and copies).
    qsizetype stagedBytes() const { return m_stagedBytes; }
    struct Taken {
        std::vector<StagedChange> changes;
        QList<Failure> failures; // of the files added, in the order they were added
        QList<UpToDate> upToDate;
    };
    // The staged changes and failures in order; the batch starts anew.
    Taken take();

private:
    // A translation output another source of the batch writes already refuses the file's outputs.
    void refuseTakenOutputs(FileResult &result);

    // Index in m_changes of the change that does something for a name.
    using Pending = QHash<QString, std::size_t>;

    std::vector<StagedChange> m_changes;
    QList<Failure> m_failures;
    QList<UpToDate> m_upToDate;
    qsizetype m_stagedBytes = 0;
    std::size_t m_cost = 0;
    QSet<QString> m_claimed;  // new names that staged conversions are about to take
    Pending m_pendingTargets; // files the batch writes in place or as translation outputs
    Pending m_pendingBackups; // backup/NAME copies the batch makes
};

} // namespace pm
