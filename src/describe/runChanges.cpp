// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/runChanges.h"

#include "describe/fileRead.h"
#include "run/journalFile.h"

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
    StateAfterRun(QString directory, const QList<journal::StoredRun> &runs, int number)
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

    // Puts back what a Run changed (a later one, or an entry of this one read from its last), where
    // the file is as that Run left it.
    void takeBack(const journal::FileEntry &e);

private:
    std::optional<QByteArray> load(const QString &name)
    {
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

struct RunFile {
    std::optional<QByteArray> before;
    std::optional<QByteArray> after;
    QString note; // why a side cannot be shown
};

// What the file was before the Run, and what the Run left.
RunFile runFile(StateAfterRun &state, const journal::FileEntry &e)
{
    using journal::Action;
    RunFile f;
    if (!e.after.isEmpty()) {
        f.after = state.bytes(e.after, f.note);
        if (!f.after && f.note.isEmpty())
            f.note = QStringLiteral("no longer there");
    }
    const bool asLeft = f.after && journal::sha256Hex(*f.after) == e.sha256After;
    if (f.after && !asLeft) {
        f.note = QStringLiteral("changed since the Run, not by a Run the journal holds");
        f.after.reset();
    }
    switch (e.action) {
    case Action::Replaced:
    case Action::Removed:
        f.before = e.old;
        break;
    case Action::ChangedInPlace:
    case Action::ConvertedAndRenamed:
        if (f.after) {
            f.before = journal::restore(*f.after, e.patches);
            if (f.before && journal::sha256Hex(*f.before) != e.sha256Before)
                f.before.reset();
            if (!f.before)
                f.note = QStringLiteral("the journal's old bytes do not fit the file");
        }
        break;
    case Action::Created:
        break;
    }
    return f;
}

} // namespace

RunChanges runChanges(const QString &directory, int number, bool reversed)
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
    StateAfterRun state(directory, runs, number);
    // The Run's own entries from its last: each file as that entry left it, then as it was before.
    std::vector<RunFile> sides(std::size_t(run.files.size()));
    for (qsizetype i = run.files.size() - 1; i >= 0; --i) {
        sides[std::size_t(i)] = runFile(state, run.files.at(i));
        state.takeBack(run.files.at(i));
    }
    // A file that several steps of the Run changed (converted, then edited) is one change: from
    // before its first step to after its last.
    struct Chain {
        RunFileChange change;
        std::optional<QByteArray> before;
        std::optional<QByteArray> after;
    };
    std::vector<Chain> chains;
    for (qsizetype i = 0; i < run.files.size(); ++i) {
        const journal::FileEntry &e = run.files.at(i);
        RunFile &f = sides[std::size_t(i)];
        const auto earlier = std::find_if(chains.begin(), chains.end(), [&](const Chain &c) {
            return !e.before.isEmpty() && c.change.after == e.before;
        });
        if (earlier != chains.end()) {
            earlier->change.after = e.after;
            earlier->after = std::move(f.after);
            if (!f.note.isEmpty())
                earlier->change.note = f.note;
            if (!earlier->after)
                earlier->before.reset();
            continue;
        }
        chains.push_back(
            Chain{RunFileChange{e.action, e.before, e.after, f.note, {}}, std::move(f.before), std::move(f.after)});
    }
    for (Chain &c : chains) {
        if (c.before && c.after) {
            DiffSide before{c.change.before.isEmpty() ? c.change.after : c.change.before, std::move(*c.before), {}};
            DiffSide after{c.change.after, std::move(*c.after), {}};
            c.change.diff = reversed ? diffFiles(after, before) : diffFiles(before, after);
        }
        changes.files.push_back(std::move(c.change));
    }
    return changes;
}

} // namespace pm::describe
