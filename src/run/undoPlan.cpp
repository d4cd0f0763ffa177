// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/undoPlan.h"

#include <algorithm>

namespace pm::journal {

namespace {

// The directory as the undo sees it while it walks back: names it has already changed in memory
// over the files as they are now.
class Overlay {
public:
    explicit Overlay(const ReadCurrent &current) : m_current(current) {}

    // The newest view of a name wins: bytes set by an entry already walked back, then the cached
    // read, then a fresh read. A name is thus read at most once, and all entries of a chain judge
    // the same bytes even if the file changes meanwhile.
    std::optional<QByteArray> get(const QString &name) const
    {
        if (const auto it = m_changed.constFind(name); it != m_changed.cend())
            return *it;
        if (const auto it = m_read.constFind(name); it != m_read.cend())
            return *it;
        CurrentBytes now = m_current(name);
        // Only the first error is kept. The failed read is cached without bytes, just like a
        // missing file, so results mean nothing until error() has been checked.
        if (!now.error.isEmpty() && m_error.isEmpty())
            m_error = name + QStringLiteral(" cannot be read: ") + now.error;
        m_read.insert(name, now.bytes);
        return now.bytes;
    }
    void set(const QString &name, std::optional<QByteArray> bytes) { m_changed.insert(name, std::move(bytes)); }
    const QString &error() const { return m_error; }

    QList<FinalState> changes() const
    {
        QList<FinalState> out;
        for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
            // A name that ends as it was read is no change. If a Run created x and then removed
            // it, the walk back puts x in and takes it out again: absent before and after, so
            // nothing is listed.
            if (m_read.value(it.key()) != *it)
                out << FinalState{it.key(), *it};
        }
        // Hash order is not stable; sorting gives the same plan for the same input.
        std::sort(out.begin(), out.end(), [](const FinalState &a, const FinalState &b) { return a.name < b.name; });
        return out;
    }

private:
    const ReadCurrent &m_current;
    mutable QHash<QString, std::optional<QByteArray>> m_read; // every name changed was read first
    QHash<QString, std::optional<QByteArray>> m_changed;
    mutable QString m_error;
};

// A missing file matches no hash, so callers may dereference the bytes once this returns true.
bool holds(const std::optional<QByteArray> &bytes, const QByteArray &hash)
{
    return bytes && sha256Hex(*bytes) == hash;
}

UndoItem left(const QString &name, const QString &why)
{
    return UndoItem{UndoOutcome::Left, name, why};
}

const QString &changedSince()
{
    static const QString text = QStringLiteral("changed since the Run, left as it is");
    return text;
}

// Reverses one entry in the overlay, which is set only after every check has passed; an entry that
// is left changes nothing. For a file taken from A to B to C, the second entry finds C and sets B,
// then the first finds B and sets A. Were D there now, both would be left.
UndoItem undoEntry(const FileEntry &e, Overlay &dir)
{
    switch (e.action) {
    case Action::ChangedInPlace:
    case Action::Replaced: {
        const std::optional<QByteArray> now = dir.get(e.after);
        // Tested before the hash after the Run, so an entry with equal hashes, or one whose change
        // is not in place, needs no work.
        if (holds(now, e.sha256Before))
            return UndoItem{UndoOutcome::AlreadyBack, e.after, {}};
        if (!holds(now, e.sha256After))
            return left(e.after, changedSince());
        // Patches fit only the exact bytes the Run left, which the check above has established.
        const std::optional<QByteArray> old =
            e.action == Action::Replaced ? std::optional<QByteArray>(e.old) : restore(*now, e.patches);
        // The rebuilt bytes must give the recorded hash, or a damaged journal would overwrite a
        // good file.
        if (!old || sha256Hex(*old) != e.sha256Before)
            return left(e.after, QStringLiteral("the journal's old bytes do not give the file back, left as it is"));
        dir.set(e.after, *old);
        return UndoItem{UndoOutcome::PutBack, e.after, {}};
    }
    case Action::ConvertedAndRenamed: {
        const std::optional<QByteArray> now = dir.get(e.after);
        const std::optional<QByteArray> atOldName = dir.get(e.before);
        // Both halves are needed: with the converted file still there, the undo has something left
        // to remove.
        if (!now && holds(atOldName, e.sha256Before))
            return UndoItem{UndoOutcome::AlreadyBack, e.before, {}};
        if (!holds(now, e.sha256After))
            return left(e.after, changedSince());
        if (atOldName && holds(atOldName, e.sha256Before)) {
            // Stopped between putting the converted file in place and removing the old one: the old
            // bytes are back already, only the converted file goes.
            dir.set(e.after, std::nullopt);
            return UndoItem{UndoOutcome::PutBack, e.after, {}, e.before};
        }
        // Another file holds the old name now, and putting the old bytes there would destroy it.
        if (atOldName)
            return left(e.after, QStringLiteral("its old name %1 is taken, left as it is").arg(e.before));
        const std::optional<QByteArray> old = restore(*now, e.patches);
        if (!old || sha256Hex(*old) != e.sha256Before)
            return left(e.after, QStringLiteral("the journal's old bytes do not give the file back, left as it is"));
        // Both names change together in the overlay, so an earlier entry of the chain finds the
        // old name filled and the new one free.
        dir.set(e.after, std::nullopt);
        dir.set(e.before, *old);
        return UndoItem{UndoOutcome::PutBack, e.after, {}, e.before};
    }
    case Action::Created: {
        const std::optional<QByteArray> now = dir.get(e.after);
        if (!now)
            return UndoItem{UndoOutcome::AlreadyBack, e.after, {}};
        if (!holds(now, e.sha256After))
            return left(e.after, changedSince());
        dir.set(e.after, std::nullopt);
        return UndoItem{UndoOutcome::Removed, e.after, {}};
    }
    case Action::Removed: {
        // A removed file is looked up by its name before the Run, the place its bytes return to.
        const std::optional<QByteArray> now = dir.get(e.before);
        if (holds(now, e.sha256Before))
            return UndoItem{UndoOutcome::AlreadyBack, e.before, {}};
        if (now)
            return left(e.before, QStringLiteral("its name is taken by another file, left as it is"));
        dir.set(e.before, e.old);
        return UndoItem{UndoOutcome::PutBack, e.before, {}};
    }
    }
    // Reached only by an action value outside the cases above; the file is then left alone.
    return left(e.after, changedSince());
}

int countOf(const QList<UndoItem> &items, UndoOutcome outcome)
{
    return int(std::count_if(items.begin(), items.end(), [outcome](const UndoItem &i) { return i.outcome == outcome; }));
}

} // namespace

int UndoPlan::putBack() const
{
    return countOf(items, UndoOutcome::PutBack);
}

int UndoPlan::removed() const
{
    return countOf(items, UndoOutcome::Removed);
}

int UndoPlan::left() const
{
    return countOf(items, UndoOutcome::Left);
}

// Groups entries that share a name, directly or through others, so that each chain can be planned
// alone. Names (a,b), (c,c), (b,d) give chains 0,2 and 1, since b links the first and last.
// Entries stay in Run order within a chain, and chains are ordered by their first entry.
QList<QList<qsizetype>> chainsOf(const QList<std::pair<QString, QString>> &namesOfEntries)
{
    // Union of the entries that share a name, each pointing towards the first of its chain.
    std::vector<qsizetype> parent(std::size_t(namesOfEntries.size()));
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = qsizetype(i);
    const auto root = [&](qsizetype i) {
        while (parent[std::size_t(i)] != i) {
            // Halves the path while climbing, which keeps later lookups short.
            parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
            i = parent[std::size_t(i)];
        }
        return i;
    };
    QHash<QString, qsizetype> byName;
    const auto join = [&](const QString &name, qsizetype i) {
        // An entry may lack one of its names; joining on the empty name would merge unrelated
        // files.
        if (name.isEmpty())
            return;
        const auto it = byName.constFind(name);
        if (it == byName.cend()) {
            byName.insert(name, i);
            return;
        }
        const qsizetype a = root(*it);
        const qsizetype b = root(i);
        // The lower index becomes the root, so a root is the first entry of its chain.
        if (a != b)
            parent[std::size_t(std::max(a, b))] = std::min(a, b);
    };
    for (qsizetype i = 0; i < namesOfEntries.size(); ++i) {
        join(namesOfEntries.at(i).first, i);
        join(namesOfEntries.at(i).second, i);
    }
    byName = {};
    QList<QList<qsizetype>> chains;
    std::vector<qsizetype> chainOfRoot(parent.size(), -1);
    for (qsizetype i = 0; i < namesOfEntries.size(); ++i) {
        const qsizetype r = root(i);
        qsizetype &chain = chainOfRoot[std::size_t(r)];
        if (chain < 0) {
            chain = chains.size();
            chains.append(QList<qsizetype>());
        }
        chains[chain] << i;
    }
    return chains;
}

// Walks from the last entry to the first, because each entry's recorded hashes describe the file
// as the later ones found it.
ChainPlan planChain(const QList<FileEntry> &entries, const ReadCurrent &current)
{
    Overlay dir(current);
    ChainPlan plan;
    QList<UndoItem> reversed;
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        reversed << undoEntry(entries.at(i), dir);
    // Back to entry order: callers match items to entries by index.
    std::reverse(reversed.begin(), reversed.end());
    if (!dir.error().isEmpty()) {
        plan.error = dir.error();
        // One unreadable file leaves the whole chain, with no changes planned: its missing bytes
        // may have passed for a deleted file in any of the outcomes above.
        for (qsizetype i = 0; i < entries.size(); ++i)
            reversed[i] = left(reversed.at(i).name, plan.error + QStringLiteral(", left as it is"));
        plan.items = reversed;
        return plan;
    }
    plan.items = reversed;
    plan.changes = dir.changes();
    return plan;
}

UndoPlan planUndo(const RunRecord &run, const CurrentFile &current)
{
    // This reader has no way to report an error, so no bytes means the file is absent.
    const ReadCurrent read = [&current](const QString &name) { return CurrentBytes{current(name), {}}; };
    QList<std::pair<QString, QString>> names;
    for (const FileEntry &e : run.files)
        names << std::pair{e.before, e.after};
    UndoPlan plan;
    // Sized up front because chains may interleave: each item goes to its entry's own index.
    plan.items.resize(run.files.size());
    for (const QList<qsizetype> &chain : chainsOf(names)) {
        QList<FileEntry> entries;
        for (qsizetype i : chain)
            entries << run.files.at(i);
        const ChainPlan part = planChain(entries, read);
        for (qsizetype k = 0; k < chain.size(); ++k)
            plan.items[chain.at(k)] = part.items.at(k);
        plan.changes << part.changes;
    }
    // Each chain's changes are sorted, but not across chains.
    std::sort(plan.changes.begin(), plan.changes.end(),
              [](const FinalState &a, const FinalState &b) { return a.name < b.name; });
    return plan;
}

} // namespace pm::journal
