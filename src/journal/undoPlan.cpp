// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/undoPlan.h"

#include <algorithm>

namespace pm::journal {

namespace {

// The directory as the undo sees it while it walks back: names it has already changed in memory
// over the files as they are now.
class Overlay {
public:
    explicit Overlay(const ReadCurrent &current)
        : m_current(current)
    {
    }

    std::optional<QByteArray> get(const QString &name) const
    {
        // Names changed in memory win, so an earlier entry is judged against the result of undoing
        // the later ones. One set to nullopt counts as gone.
        if (const auto it = m_changed.constFind(name); it != m_changed.cend())
            return *it;
        if (const auto it = m_read.constFind(name); it != m_read.cend())
            return *it;
        CurrentBytes now = m_current(name);
        // Only the first error is kept and the walk goes on; planChain checks error() at the end
        // and then drops the changes.
        if (!now.error.isEmpty() && m_error.isEmpty())
            m_error = name + QStringLiteral(" cannot be read: ") + now.error;
        // Missing files are remembered too. Each name is read once at most, so the hash checks and
        // changes() see the same bytes.
        m_read.insert(name, now.bytes);
        return now.bytes;
    }
    void set(const QString &name, std::optional<QByteArray> bytes) { m_changed.insert(name, std::move(bytes)); }
    const QString &error() const { return m_error; }

    QList<FinalState> changes() const
    {
        QList<FinalState> out;
        // A name that ends as it was read is dropped. If the Run created x and then removed it,
        // undoing both sets x to its old bytes and then to nullopt; x was missing when read, so no
        // change remains.
        for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
            if (m_read.value(it.key()) != *it)
                out << FinalState{it.key(), *it};
        }
        std::sort(out.begin(), out.end(), [](const FinalState &a, const FinalState &b) { return a.name < b.name; });
        return out;
    }

private:
    const ReadCurrent &m_current;
    mutable QHash<QString, std::optional<QByteArray>> m_read; // every name changed was read first
    QHash<QString, std::optional<QByteArray>> m_changed;
    mutable QString m_error;
};

// A missing file matches no hash, so callers need not test for nullopt first.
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

// Each case asks first whether the old state is back, then whether the Run's result is still
// there. dir is set only just before PutBack or Removed is returned, so a Left entry alters
// nothing for the entries undone after it.
UndoItem undoEntry(const FileEntry &e, Overlay &dir)
{
    switch (e.action) {
    case Action::ChangedInPlace:
    case Action::Replaced: {
        const std::optional<QByteArray> now = dir.get(e.after);
        if (holds(now, e.sha256Before))
            return UndoItem{UndoOutcome::AlreadyBack, e.after, {}};
        if (!holds(now, e.sha256After))
            return left(e.after, changedSince());
        // A replaced file carries its whole old contents; an edited one is rebuilt from its
        // present bytes, which have just matched sha256After.
        const std::optional<QByteArray> old =
            e.action == Action::Replaced ? std::optional<QByteArray>(e.old) : restore(*now, e.patches);
        // Rebuilt bytes that miss the hash from before the Run are not used, so a damaged entry
        // leaves the file alone.
        if (!old || sha256Hex(*old) != e.sha256Before)
            return left(e.after, QStringLiteral("the journal's old bytes do not give the file back, left as it is"));
        dir.set(e.after, *old);
        return UndoItem{UndoOutcome::PutBack, e.after, {}};
    }
    case Action::ConvertedAndRenamed: {
        const std::optional<QByteArray> now = dir.get(e.after);
        const std::optional<QByteArray> atOldName = dir.get(e.before);
        // Both must hold: the new name is gone and the old one has its old contents. A missing new
        // name alone ends as Left below.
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
        // Another file has the old name now; putting the old bytes there would overwrite it.
        if (atOldName)
            return left(e.after, QStringLiteral("its old name %1 is taken, left as it is").arg(e.before));
        const std::optional<QByteArray> old = restore(*now, e.patches);
        if (!old || sha256Hex(*old) != e.sha256Before)
            return left(e.after, QStringLiteral("the journal's old bytes do not give the file back, left as it is"));
        dir.set(e.after, std::nullopt);
        dir.set(e.before, *old);
        return UndoItem{UndoOutcome::PutBack, e.after, {}, e.before};
    }
    case Action::Created: {
        const std::optional<QByteArray> now = dir.get(e.after);
        // Before the Run there was no such file, so its absence is the old state.
        if (!now)
            return UndoItem{UndoOutcome::AlreadyBack, e.after, {}};
        if (!holds(now, e.sha256After))
            return left(e.after, changedSince());
        dir.set(e.after, std::nullopt);
        return UndoItem{UndoOutcome::Removed, e.after, {}};
    }
    case Action::Removed: {
        const std::optional<QByteArray> now = dir.get(e.before);
        if (holds(now, e.sha256Before))
            return UndoItem{UndoOutcome::AlreadyBack, e.before, {}};
        if (now)
            return left(e.before, QStringLiteral("its name is taken by another file, left as it is"));
        dir.set(e.before, e.old);
        return UndoItem{UndoOutcome::PutBack, e.before, {}};
    }
    }
    return left(e.after, changedSince());
}

int countOf(const QList<UndoItem> &items, UndoOutcome outcome)
{
    return int(
        std::count_if(items.begin(), items.end(), [outcome](const UndoItem &i) { return i.outcome == outcome; }));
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

// Joins entries that share a name in a union-find forest, then lays the groups out by counting.
// namesOf is called again for the comparisons, so it must give the same names each time. With
// entries 0: a to b, 1: c to c and 2: b to b, the result is entries {0, 2, 1} and starts {0, 2,
// 3}.
Chains chainsOf(qsizetype count, const std::function<std::pair<QString, QString>(qsizetype)> &namesOf)
{
    // Union of the entries that share a name, each pointing towards the first of its chain.
    std::vector<qsizetype> parent(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = qsizetype(i);
    const auto root = [&](qsizetype i) {
        while (parent[std::size_t(i)] != i) {
            parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
            i = parent[std::size_t(i)];
        }
        return i;
    };
    const auto unite = [&](qsizetype x, qsizetype y) {
        const qsizetype a = root(x);
        const qsizetype b = root(y);
        // The smaller index becomes the root, so a chain's root is its first entry.
        if (a != b)
            parent[std::size_t(std::max(a, b))] = std::min(a, b);
    };
    // Every name by its hash, with its entry and which of the entry's two names it is: sorted, the
    // names an entry shares with others stand side by side, and are compared whole only there (so
    // a hash two names share joins nothing). The names themselves are not held again.
    struct Named {
        std::size_t hash;
        qsizetype slot; // 2 * entry + 0 for its name before, + 1 for its name after
    };
    std::vector<Named> named;
    named.reserve(std::size_t(2 * count));
    for (qsizetype i = 0; i < count; ++i) {
        const std::pair<QString, QString> names = namesOf(i);
        // An empty name stands for no name; kept, it would join all created files into one chain.
        if (!names.first.isEmpty())
            named.push_back(Named{qHash(names.first), 2 * i});
        if (!names.second.isEmpty())
            named.push_back(Named{qHash(names.second), 2 * i + 1});
    }
    std::sort(named.begin(), named.end(),
              [](const Named &a, const Named &b) { return a.hash != b.hash ? a.hash < b.hash : a.slot < b.slot; });
    const auto nameAt = [&](qsizetype slot) {
        const std::pair<QString, QString> names = namesOf(slot / 2);
        return slot % 2 ? names.second : names.first;
    };
    for (std::size_t from = 0; from < named.size();) {
        std::size_t to = from + 1;
        while (to < named.size() && named[to].hash == named[from].hash)
            ++to;
        // Within one hash, each name joins the first of the same name.
        for (std::size_t k = from + 1; k < to; ++k) {
            // Joining the first equal name is enough: later ones join that same entry, so all end
            // in one chain.
            const QString name = nameAt(named[k].slot);
            for (std::size_t j = from; j < k; ++j) {
                if (nameAt(named[j].slot) == name) {
                    unite(named[j].slot / 2, named[k].slot / 2);
                    break;
                }
            }
        }
        from = to;
    }
    named = {};
    // Chains numbered in the order of their first entry, then laid out one after the other.
    const std::size_t n = parent.size();
    std::vector<qsizetype> chainOf(n, -1);
    std::vector<qsizetype> sizes;
    for (std::size_t i = 0; i < n; ++i) {
        const auto r = std::size_t(root(qsizetype(i)));
        if (chainOf[r] < 0) {
            chainOf[r] = qsizetype(sizes.size());
            sizes.push_back(0);
        }
        chainOf[i] = chainOf[r];
        ++sizes[std::size_t(chainOf[i])];
    }
    parent = {};
    Chains chains;
    // One more element than chains, so each chain ends where the next starts. With no entries this
    // is {0}, and Chains::size() gives 0.
    chains.starts.resize(sizes.size() + 1);
    for (std::size_t c = 0; c < sizes.size(); ++c)
        chains.starts[c + 1] = chains.starts[c] + sizes[c];
    // The next free place of each chain; filling in rising i keeps journal order inside a chain.
    std::vector<qsizetype> next(chains.starts.begin(), chains.starts.end() - 1);
    chains.entries.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        chains.entries[std::size_t(next[std::size_t(chainOf[i])]++)] = qsizetype(i);
    return chains;
}

namespace {

// Needs at least one entry, with items in the same order.
UndoItem fileOf(const QList<FileEntry> &entries, const QList<UndoItem> &items)
{
    if (items.size() == 1)
        return items.front();
    // One Left entry decides for the whole chain; the first in journal order gives the name and
    // reason.
    for (const UndoItem &item : items) {
        if (item.outcome == UndoOutcome::Left)
            return item;
    }
    const FileEntry &first = entries.front();
    const FileEntry &last = entries.back();
    // A chain that ends in a removal has no name after, so its last item's name is used.
    const QString &leftAs = last.after.isEmpty() ? items.back().name : last.after;
    if (std::all_of(items.begin(), items.end(),
                    [](const UndoItem &i) { return i.outcome == UndoOutcome::AlreadyBack; }))
        return UndoItem{UndoOutcome::AlreadyBack, first.before.isEmpty() ? leftAs : first.before, {}};
    if (first.before.isEmpty())
        return UndoItem{UndoOutcome::Removed, leftAs, {}};
    // For a converted to b and then edited: name b, backAs a. backAs stays empty when both names
    // are the same.
    return UndoItem{UndoOutcome::PutBack, leftAs, {}, first.before == leftAs ? QString() : first.before};
}

} // namespace

// Walks the chain backwards over one overlay. Where entry 0 converts a to b and entry 1 edits b,
// undoing entry 1 gives b the bytes entry 0 left, so entry 0's hash check accepts them; the
// changes are a with its old bytes and b gone.
ChainPlan planChain(const QList<FileEntry> &entries, const ReadCurrent &current)
{
    Overlay dir(current);
    ChainPlan plan;
    QList<UndoItem> reversed;
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        reversed << undoEntry(entries.at(i), dir);
    std::reverse(reversed.begin(), reversed.end());
    if (!dir.error().isEmpty()) {
        plan.error = dir.error();
        // Items that planned well become Left too, since plan.changes stays empty.
        for (qsizetype i = 0; i < entries.size(); ++i)
            reversed[i] = left(reversed.at(i).name, plan.error + QStringLiteral(", left as it is"));
        plan.items = reversed;
        plan.file = fileOf(entries, plan.items);
        return plan;
    }
    plan.items = reversed;
    plan.file = fileOf(entries, plan.items);
    plan.changes = dir.changes();
    return plan;
}

UndoPlan planUndo(const RunRecord &run, const CurrentFile &current)
{
    // CurrentFile has no way to report a failed read, so the error is always empty here.
    const ReadCurrent read = [&current](const QString &name) { return CurrentBytes{current(name), {}}; };
    QList<std::pair<QString, QString>> names;
    for (const FileEntry &e : run.files)
        names << std::pair{e.before, e.after};
    UndoPlan plan;
    plan.items.resize(run.files.size());
    // Chains share no name, so each can be planned with an overlay of its own.
    const Chains chains = chainsOf(names.size(), [&names](qsizetype i) { return names.at(i); });
    for (qsizetype c = 0; c < chains.size(); ++c) {
        const std::span<const qsizetype> chain = chains.at(c);
        QList<FileEntry> entries;
        for (qsizetype i : chain)
            entries << run.files.at(i);
        const ChainPlan part = planChain(entries, read);
        for (std::size_t k = 0; k < chain.size(); ++k)
            plan.items[chain[k]] = part.items.at(qsizetype(k));
        plan.changes << part.changes;
    }
    // Each part is sorted only within itself; no name occurs twice, as a name belongs to one
    // chain.
    std::sort(plan.changes.begin(), plan.changes.end(),
              [](const FinalState &a, const FinalState &b) { return a.name < b.name; });
    return plan;
}

} // namespace pm::journal
