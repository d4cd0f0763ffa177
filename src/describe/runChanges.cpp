// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/runChanges.h"

#include "describe/fileRead.h"
#include "journal/journalFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace pm::describe {

namespace {

// The files of a directory as a Run left them: read from disk, then taken back through every later
// Run's journal, newest first, as long as the hashes say each step holds. A name maps to nothing
// where there was no file, or where what the Run left cannot be known.
class StateAfterRun {
public:
    StateAfterRun(QString directory, const QList<journal::StoredRun> &runs, journal::RunNumber number)
        : m_directory(std::move(directory))
    {
        for (auto it = runs.crbegin(); it != runs.crend() && it->number > number; ++it) {
            // A later Run whose journal cannot be read is passed over: the hashes of the Runs
            // before it then tell whether a file is still as they left it.
            if (!it->run)
                continue;
            for (const journal::FileEntry &e : it->run->files)
                takeBack(e);
        }
    }

    // The bytes of `name`, and whether they are what the Run left.
    std::optional<QByteArray> bytes(const QString &name, QString &note)
    {
        const std::optional<QByteArray> b = load(name);
        if (m_unknown.contains(name))
            note = QStringLiteral("changed since the Run, not by a Run the journal holds");
        return m_unknown.contains(name) ? std::nullopt : b;
    }

    // Puts back what a later Run changed, where the file is as that Run left it.
    void takeBack(const journal::FileEntry &e);
    // Lets go of a name's bytes once they are used (a Run of thousands of bundles is shown one file
    // at a time).
    void forget(const QString &name)
    {
        m_state.remove(name);
        m_unknown.remove(name);
        m_forgotten.insert(name);
    }

private:
    std::optional<QByteArray> load(const QString &name)
    {
        if (m_forgotten.contains(name))
            return std::nullopt;
        if (!m_state.contains(name)) {
            const QString path = QDir(m_directory).filePath(name);
            std::optional<QByteArray> b;
            if (QFileInfo::exists(path)) {
                FileRead read = readWholeFile(path);
                if (read.ok)
                    b = std::move(read.bytes);
                else
                    m_unknown.insert(name);
            }
            m_state.insert(name, b);
        }
        return m_state.value(name);
    }

    QString m_directory;
    QHash<QString, std::optional<QByteArray>> m_state;
    QSet<QString> m_unknown;
    QSet<QString> m_forgotten; // used already: not read again from disk
};

void StateAfterRun::takeBack(const journal::FileEntry &e)
{
    using journal::Action;
    std::optional<QByteArray> now = e.after.isEmpty() ? std::nullopt : load(e.after);
    if (!e.after.isEmpty() && (m_unknown.contains(e.after) || !now || journal::sha256Hex(*now) != e.sha256After)) {
        // Not as that Run left it: what this Run left there is unknown.
        m_unknown.insert(e.after);
        if (!e.before.isEmpty())
            m_unknown.insert(e.before);
        return;
    }
    std::optional<QByteArray> before;
    switch (e.action) {
    case Action::Replaced:
    case Action::Removed:
        before = e.old;
        break;
    case Action::ChangedInPlace:
    case Action::ConvertedAndRenamed:
        before = journal::restore(*now, e.patches);
        if (before && journal::sha256Hex(*before) != e.sha256Before)
            before.reset();
        break;
    case Action::Created:
        break;
    }
    if (!e.after.isEmpty() && e.after != e.before)
        m_state.insert(e.after, std::nullopt);
    if (!e.before.isEmpty()) {
        m_state.insert(e.before, before);
        if (!before)
            m_unknown.insert(e.before);
        else
            m_unknown.remove(e.before);
    }
}

// The old bytes of the file an entry changed, from the bytes it left; nullopt where they do not
// fit (or, for a created file, where there was none).
std::optional<QByteArray> before(const journal::FileEntry &e, const QByteArray &after)
{
    using journal::Action;
    switch (e.action) {
    case Action::Replaced:
    case Action::Removed:
        return e.old;
    case Action::ChangedInPlace:
    case Action::ConvertedAndRenamed: {
        std::optional<QByteArray> old = journal::restore(after, e.patches);
        if (old && journal::sha256Hex(*old) != e.sha256Before)
            old.reset();
        return old;
    }
    case Action::Created:
        break;
    }
    return std::nullopt;
}

// The entries of one file within the Run, in order: a file converted and then edited is one
// change, from before its first entry to after its last.
QList<QList<qsizetype>> chainsOf(const QList<journal::FileEntry> &entries)
{
    QList<QList<qsizetype>> chains;
    QHash<QString, qsizetype> open; // a name an entry left, by the chain it ends
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const journal::FileEntry &e = entries.at(i);
        qsizetype chain = -1;
        if (!e.before.isEmpty() && open.contains(e.before))
            chain = open.take(e.before);
        if (chain < 0) {
            chain = chains.size();
            chains.append(QList<qsizetype>{});
        }
        chains[chain] << i;
        if (!e.after.isEmpty())
            open.insert(e.after, chain);
    }
    return chains;
}

} // namespace

RunChanges runChanges(const QString &directory, journal::RunNumber number, bool reversed,
                      const std::function<void(const RunChanges &run, RunFileChange &&)> &each,
                      const std::function<bool()> &stop)
{
    RunChanges changes;
    changes.number = number;
    const QList<journal::StoredRun> runs = journal::storedRuns(directory);
    const journal::StoredRun *stored = nullptr;
    for (const journal::StoredRun &r : runs) {
        if (r.number == number)
            stored = &r;
    }
    if (!stored) {
        changes.problem = QStringLiteral("no Run %1 in its history").arg(number);
        return changes;
    }
    if (!stored->run) {
        changes.problem = QStringLiteral("the journal of Run %1 cannot be read: %2").arg(number).arg(stored->error);
        return changes;
    }
    const journal::RunRecord &run = *stored->run;
    changes.command = run.command;
    changes.summary = run.summary;
    changes.accounts = run.accounts;
    StateAfterRun state(directory, runs, number);
    for (const QList<qsizetype> &chain : chainsOf(run.files)) {
        if (stop && stop())
            break;
        const journal::FileEntry &first = run.files.at(chain.first());
        const journal::FileEntry &last = run.files.at(chain.last());
        RunFileChange c{first.action, first.before, last.after, {}, {}};
        // The file as the Run left it, then back through the chain's entries, newest first.
        std::optional<QByteArray> after;
        if (!last.after.isEmpty()) {
            after = state.bytes(last.after, c.note);
            if (!after && c.note.isEmpty())
                c.note = QStringLiteral("no longer there");
            if (after && journal::sha256Hex(*after) != last.sha256After) {
                c.note = QStringLiteral("changed since the Run, not by a Run the journal holds");
                after.reset();
            }
        }
        std::optional<QByteArray> old = after;
        bool known = last.after.isEmpty() || after.has_value();
        for (qsizetype k = chain.size() - 1; k >= 0 && known; --k) {
            const journal::FileEntry &e = run.files.at(chain.at(k));
            if (e.action == journal::Action::Created) {
                old.reset();
                break;
            }
            old = before(e, old.value_or(QByteArray()));
            known = old.has_value();
        }
        if (!known && after)
            c.note = QStringLiteral("the journal's old bytes do not fit the file");
        if (old && after) {
            DiffSide b{c.before.isEmpty() ? c.after : c.before, std::move(*old), {}};
            DiffSide a{c.after, std::move(*after), {}};
            c.diff = reversed ? diffFiles(a, b) : diffFiles(b, a);
        }
        for (qsizetype k : chain) {
            state.forget(run.files.at(k).before);
            state.forget(run.files.at(k).after);
        }
        if (each)
            each(changes, std::move(c));
        else
            changes.files.push_back(std::move(c));
    }
    return changes;
}

} // namespace pm::describe
