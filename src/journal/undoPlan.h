// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What undoing a Run would do, worked out from its journal and the files as they are now, before
// anything is written. Entries are reversed last first, each against the directory as the entries
// after it would leave it, so a file the Run converted and then edited goes back through both.

#include "journal/journal.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace pm::journal {

// The bytes of a file directly in the directory as it is now; nullopt when there is none (or it
// is not a regular file).
using CurrentFile = std::function<std::optional<QByteArray>(const QString &name)>;
// The same, or why a file that is there cannot be read.
struct CurrentBytes {
    std::optional<QByteArray> bytes;
    QString error; // set when a file is there and cannot be read
};
using ReadCurrent = std::function<CurrentBytes(const QString &name)>;

enum class UndoOutcome {
    PutBack,     // the old bytes (and old name) come back
    Removed,     // a file the Run created goes
    AlreadyBack, // the file already holds what it held before the Run (nothing to do)
    Left,        // changed, removed or renamed since the Run: left as it is
};

struct UndoItem {
    UndoOutcome outcome = UndoOutcome::Left;
    QString name;     // the file as the Run left it (or, for a removed file, the name it comes back as)
    QString reason;   // for Left
    QString backAs{}; // for PutBack: the name it gets back, where the Run renamed it
};

// One name's state once the undo is done: its bytes, or nullopt for a name that goes.
struct FinalState {
    QString name;
    std::optional<QByteArray> bytes;
};

struct UndoPlan {
    QList<UndoItem> items;     // one per journal entry, in the journal's order
    QList<FinalState> changes; // names whose contents differ from now once undone, by name
    int putBack() const;
    int removed() const;
    int left() const;
};

UndoPlan planUndo(const RunRecord &run, const CurrentFile &current);

// The entries of a Run touch names; entries linked by a name they share (a file converted, then
// edited under its new name) are undone together, and apart from every other such chain. The
// chains of `entries`, each a list of indices in journal order, ordered by their first entry.
struct Chains {
    std::vector<qsizetype> entries; // the entries of one chain after the other's
    std::vector<qsizetype> starts;  // where each chain starts in `entries`, then where the last ends
    qsizetype size() const { return qsizetype(starts.size()) - 1; }
    std::span<const qsizetype> at(qsizetype chain) const
    {
        const auto from = std::size_t(starts[std::size_t(chain)]);
        return {entries.data() + from, std::size_t(starts[std::size_t(chain) + 1]) - from};
    }
};
// `count` entries, namesOf(i) the names before and after of entry i.
Chains chainsOf(qsizetype count, const std::function<std::pair<QString, QString>(qsizetype)> &namesOf);

// What undoing one chain would do. `error` is set when a file of it cannot be read: then nothing
// of it is changed, and its items say why.
struct ChainPlan {
    QList<UndoItem> items; // one per entry of the chain, in journal order
    // The chain as one file: the name the Run left it under, the name it gets back, and one
    // outcome for all of its entries (a file converted and then edited is put back once).
    UndoItem file;
    QList<FinalState> changes; // by name
    QString error;
};
ChainPlan planChain(const QList<FileEntry> &entries, const ReadCurrent &current);

} // namespace pm::journal
