// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/undo.h"

#include "formats/familyLayout.h"
#include "fs/fileAccess.h"
#include "fs/parallelFor.h"
#include "journal/undoPlan.h"
#include "run/batchWriter.h"
#include "run/directoryTransaction.h"

#include <QFileInfo>

namespace pm {

namespace {

QString files(int n)
{
    return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n);
}

// The history's line for a Run: its summary, or for one killed before its end what its journal
// tells (it wrote no summary): the command, and how many files it may have changed, each file once
// however many steps changed it. `namesOf(i)` gives entry i's names before and after.
template <typename NamesOf>
QString summaryOf(const journal::RunRecord &run, qsizetype entries, NamesOf namesOf)
{
    if (run.ended)
        return run.summary;
    journal::FileCount count;
    for (qsizetype i = 0; i < entries; ++i) {
        const auto [before, after] = namesOf(i);
        count.add(before, after);
    }
    return QStringLiteral("%1, interrupted: %2 may have been changed").arg(run.command, files(int(count.files())));
}

QString summaryOf(const journal::JournalReader &journal)
{
    return summaryOf(journal.run(), journal.size(), [&journal](qsizetype i) { return journal.names(i); });
}

// The Run to undo: the one asked for, or the newest that is neither undone nor an undo (a Run
// undone in part is not undone). Any journal newer than it that cannot be read makes undo refuse:
// it may be the Run meant.
std::optional<journal::JournalReader> runToUndo(const QString &directory, journal::RunNumber number, QString *why)
{
    const QList<journal::StoredJournal> journals = journal::storedJournals(directory);
    for (qsizetype i = journals.size() - 1; i >= 0; --i) {
        const journal::StoredJournal &stored = journals.at(i);
        if (!stored.error.isEmpty()) {
            *why = QStringLiteral("cannot undo: the journals in %1 cannot be read (%2); nothing was changed")
                       .arg(stored.path, stored.error);
            return std::nullopt;
        }
        if (number && stored.number != number)
            continue;
        QString error;
        std::optional<journal::JournalReader> reader = journal::JournalReader::open(stored.path, &error);
        if (reader && reader->run().number != stored.number) {
            reader.reset();
            error = QStringLiteral("damaged journal: its number is not its name's");
        }
        if (!reader) {
            *why = QStringLiteral("cannot undo: the journal %1 cannot be read (%2); nothing was changed")
                       .arg(stored.path, error);
            return std::nullopt;
        }
        const journal::RunRecord &run = reader->run();
        if (number) {
            if (run.undone) {
                *why = QStringLiteral("Run %1 is undone already; nothing was changed").arg(number);
                return std::nullopt;
            }
            return reader;
        }
        if (!run.undone && run.undoes == 0)
            return reader;
    }
    *why = number ? QStringLiteral("no Run %1 in the history of %2").arg(number).arg(directory)
                  : QStringLiteral("no Run to undo in %1").arg(directory);
    return std::nullopt;
}

// The journal entry for giving a file `after` over `now`: the old bytes as patches where the file
// keeps its length, as a Run's edit records them, whole otherwise.
journal::FileEntry restoredEntry(const QString &name, const QByteArray &now, const QByteArray &after)
{
    if (now.size() == after.size())
        return journal::changedEntry(journal::Action::ChangedInPlace, name, name, now, after);
    return journal::replacedEntry(name, now, after);
}

// The files of a chain as its plan read them, by name; a name without one was not there.
using ReadNow = QHash<QString, fs::FileContents>;

// What undoing one chain of entries stages, from the files as its plan read them (read once, so
// what is put back is put over exactly the file the plan checked): a converted file goes back to
// its old name in one change, the old name put in place before the converted one is removed, as
// the conversion did it (an undo stopped in between leaves both, never neither); every other name
// gets its state after the undo. Says how many changes it staged.
int stageChain(const DirectoryTransaction &tx, FileResult &out, const QList<journal::FileEntry> &entries,
               const journal::ChainPlan &plan, const ReadNow &read)
{
    // A chain of one entry is undone by that entry reversed (most are).
    const auto entryOf = [&](const journal::FileEntry &e, const QByteArray &now) -> std::optional<journal::FileEntry> {
        if (entries.size() == 1 &&
            (e.action == journal::Action::ChangedInPlace || e.action == journal::Action::ConvertedAndRenamed))
            return journal::reversedEntry(e, now);
        return std::nullopt;
    };
    int staged = 0;
    QHash<QString, std::optional<QByteArray>> finalStates;
    for (const journal::FinalState &state : plan.changes)
        finalStates.insert(state.name, state.bytes);
    QSet<QString> done;
    for (const journal::FileEntry &e : entries) {
        if (e.action != journal::Action::ConvertedAndRenamed || done.contains(e.after) || done.contains(e.before))
            continue;
        const auto gone = finalStates.constFind(e.after);
        const auto back = finalStates.constFind(e.before);
        if (gone == finalStates.cend() || *gone || back == finalStates.cend() || !*back)
            continue;
        const auto now = read.constFind(e.after);
        if (now == read.cend() || read.contains(e.before))
            continue; // handled name by name below
        FileChange change;
        change.subject = tx.pathOf(e.after);
        change.subjectAsRead = now->stamp;
        change.target = tx.pathOf(e.before);
        change.bytes = **back;
        change.mode = now->mode;
        change.attributes = now->attributes;
        change.targetMustBeFree = true;
        change.renamedTo = change.target;
        change.removeAfter = change.subject;
        change.journalEntry = entryOf(e, now->bytes)
                                  .value_or(journal::changedEntry(journal::Action::ConvertedAndRenamed, e.after,
                                                                  e.before, now->bytes, **back));
        out.stage(std::move(change));
        ++staged;
        done << e.after << e.before;
    }
    for (const journal::FinalState &state : plan.changes) {
        if (done.contains(state.name))
            continue;
        const QString path = tx.pathOf(state.name);
        const auto now = read.constFind(state.name);
        const bool missing = now == read.cend();
        FileChange change;
        change.subject = path;
        if (!missing)
            change.subjectAsRead = now->stamp;
        if (!state.bytes) {
            if (missing)
                continue; // gone already
            change.removeAfter = path;
            change.journalEntry = journal::removedEntry(state.name, now->bytes);
        } else {
            change.target = path;
            change.bytes = *state.bytes;
            if (!missing) {
                change.mode = now->mode;
                change.attributes = now->attributes;
                const journal::FileEntry &e = entries.first();
                change.journalEntry = e.after == state.name ? entryOf(e, now->bytes) : std::nullopt;
                if (!change.journalEntry)
                    change.journalEntry = restoredEntry(state.name, now->bytes, *state.bytes);
            } else {
                change.targetMustBeFree = true; // a name that came free is taken back only while it is
                change.journalEntry = journal::createdEntry(state.name, *state.bytes);
            }
        }
        out.stage(std::move(change));
        ++staged;
    }
    return staged;
}

// Where each chain of the Run stands as the undo goes.
struct ChainState {
    int staged = 0;          // changes its undo stages
    bool unreadable = false; // a file of it (or its journal lines) could not be read
};

} // namespace

UndoReport undoRun(const QString &directory, const UndoOptions &options)
{
    UndoReport result;
    RunReport &report = result.report;
    report.dryRun = options.dryRun;
    if (const QString problem = directoryProblem(directory); !problem.isEmpty()) {
        report.failures << Failure{directory, problem};
        report.error = report.statusText = problem;
        return result;
    }
    const Result<DirectoryLock> lock = DirectoryLock::acquire(directory, options.lockWaiting);
    if (!lock) {
        report.failures << Failure{directory, lock.error().reason};
        report.error = report.statusText = QStringLiteral("Not run: %1.").arg(lock.error().reason);
        return result;
    }
    QString why;
    const std::optional<journal::JournalReader> journalRead = runToUndo(directory, options.run, &why);
    if (!journalRead) {
        report.error = report.statusText = why;
        report.failures << Failure{directory, why};
        return result;
    }
    const journal::JournalReader &journalOfRun = *journalRead;
    const journal::RunRecord &run = journalOfRun.run();
    result.undoneRun = run.number;
    result.undoneSummary = summaryOf(journalOfRun);

    journal::RunRecord header;
    header.time = QDateTime::currentDateTimeUtc();
    header.command = QStringLiteral("undo");
    header.undoes = run.number;
    header.options = QJsonObject{{QStringLiteral("run"), run.number}};
    journal::Recorder recorder(directory, header);

    const journal::Chains chains =
        journal::chainsOf(journalOfRun.size(), [&journalOfRun](qsizetype i) { return journalOfRun.names(i); });
    // What undo does with each file (a chain of entries): its outcome always, the whole item when
    // the caller keeps them.
    std::vector<journal::UndoOutcome> outcomes(std::size_t(chains.size()), journal::UndoOutcome::Left);
    std::vector<journal::UndoItem> items(options.keepItems ? std::size_t(chains.size()) : 0);
    std::vector<ChainState> states(std::size_t(chains.size()));
    int putBack = 0;
    int removed = 0;
    bool complete = true; // every chain put back, or left because it changed since
    {
        DirectoryTransaction transaction(directory, options.dryRun, report);
        // What undo does is told by its items, one per entry: the report keeps its counts and
        // failures only, so its memory does not grow with the Run.
        transaction.keepFileLists(false);
        if (!options.dryRun) {
            transaction.keepJournal(&recorder);
            removeRunLeftovers(transaction, directory, transaction.backupDirectory());
        }
        BatchWriter &writer = transaction.writer();
        writer.setAccounted([&](CommittedBatch &&batch) {
            // A chain is undone once every change it staged was put in place without a failure.
            QHash<QString, int> placed;
            for (const ChangeOutcome &o : batch.result.changes) {
                if (o.placed() && o.failures.isEmpty())
                    ++placed[o.owner];
            }
            for (const BatchFile &f : batch.files) {
                const ChainState &state = states[std::size_t(f.item)];
                if (state.unreadable || placed.value(f.file) != state.staged) {
                    complete = false;
                    continue;
                }
                putBack += outcomes[std::size_t(f.item)] == journal::UndoOutcome::PutBack ? 1 : 0;
                removed += outcomes[std::size_t(f.item)] == journal::UndoOutcome::Removed ? 1 : 0;
            }
        });
        // The files of a chain are read once: the plan checks them, and its changes are made over
        // exactly what it checked.
        const auto readerInto = [&transaction](ReadNow &read) {
            return [&transaction, &read](const QString &name) {
                const QString path = transaction.pathOf(name);
                Result<fs::FileContents> now = transaction.read(path);
                if (now) {
                    journal::CurrentBytes bytes{now->bytes, {}};
                    read.insert(name, std::move(*now));
                    return bytes;
                }
                if (transaction.kind(path) == fs::PathKind::Regular)
                    return journal::CurrentBytes{std::nullopt, now.error().reason};
                return journal::CurrentBytes{};
            };
        };
        BatchWriter::Files files;
        files.count = chains.size();
        files.pathAt = [&](qsizetype i) {
            const std::pair<QString, QString> first = journalOfRun.names(chains.at(i).front());
            return transaction.pathOf(first.second.isEmpty() ? first.first : first.second);
        };
        // A chain is a file or two, a bundle at the most.
        files.threads = kFileSystemThreads;
        files.range = BatchWriter::rangeFor(layout::kBundleSize, 2, files.threads);
        writer.write(files, [&](const QString &owner, FileResult &out) {
            const qsizetype c = out.item();
            ChainState &state = states[std::size_t(c)];
            state = ChainState{};
            QList<journal::FileEntry> entries;
            for (qsizetype i : chains.at(c)) {
                QString error;
                std::optional<journal::FileEntry> e = journalOfRun.entry(i, &error);
                if (!e) {
                    state.unreadable = true;
                    out.fail(owner, error + QStringLiteral(", left as it is"));
                    return;
                }
                entries << std::move(*e);
            }
            ReadNow read;
            const journal::ReadCurrent current = readerInto(read);
            const journal::ChainPlan plan = journal::planChain(entries, current);
            outcomes[std::size_t(c)] = plan.file.outcome;
            if (options.keepItems)
                items[std::size_t(c)] = plan.file;
            for (qsizetype k = 0; k < entries.size(); ++k) {
                if (plan.items.at(k).outcome == journal::UndoOutcome::Left)
                    out.fail(transaction.pathOf(plan.items.at(k).name), plan.items.at(k).reason);
            }
            if (!plan.error.isEmpty()) {
                state.unreadable = true;
                return;
            }
            state.staged = stageChain(transaction, out, entries, plan, read);
        });
        writer.commit();
        writer.finishCommit();
    } // what was prepared and not put in place goes with the transaction
    result.items = QList<journal::UndoItem>(items.begin(), items.end());

    const QString counts = QStringLiteral("%1 put back, %2 removed.").arg(files(putBack), files(removed));
    if (options.dryRun) {
        report.statusText = QStringLiteral("Dry run: ") + counts;
        return result;
    }
    report.statusText = QStringLiteral("Undone: ") + counts;
    const QString summary =
        QStringLiteral("undo of Run %1 (%2): %3").arg(run.number).arg(result.undoneSummary, files(putBack + removed));
    const Result<journal::RunNumber> number = recorder.finish(
        summary, QJsonObject{{QStringLiteral("putBack"), putBack}, {QStringLiteral("removed"), removed}});
    if (number)
        report.journalNumber = *number;
    else
        report.failures << Failure{directory, QStringLiteral("the undo's journal could not be written: ") +
                                                  number.error().reason};
    // The Run is undone once every file it changed is as it was (or was changed since and left);
    // an undo that put back only some of them leaves it undone in part, and undo takes the rest.
    if (!complete && putBack + removed == 0)
        return result; // nothing changed: the Run stays as it was
    if (const Result<void> marked = journalOfRun.mark(complete, !complete); !marked)
        report.failures << Failure{directory, QStringLiteral("Run %1 could not be marked as undone: ").arg(run.number) +
                                                  marked.error().reason};
    // Undoing an undo puts the Run it reversed back in place: that Run can be undone again.
    if (run.undoes > 0 && complete) {
        for (const journal::StoredJournal &stored : journal::storedJournals(directory)) {
            if (stored.number != run.undoes)
                continue;
            QString error;
            const std::optional<journal::JournalReader> again = journal::JournalReader::open(stored.path, &error);
            const Result<void> marked = again ? again->mark(false, false) : Result<void>(Error{error});
            if (!marked)
                report.failures << Failure{
                    directory, QStringLiteral("Run %1 could not be marked as in place again: ").arg(run.undoes) +
                                   marked.error().reason};
        }
    }
    return result;
}

QList<HistoryEntry> history(const QString &directory)
{
    QList<HistoryEntry> entries;
    const QList<journal::StoredRun> runs = journal::storedSummaries(directory);
    for (qsizetype i = runs.size() - 1; i >= 0; --i) {
        const journal::StoredRun &stored = runs.at(i);
        HistoryEntry e;
        e.number = stored.number;
        if (!stored.run) {
            e.problem = stored.error;
        } else {
            e.time = stored.run->time;
            e.command = stored.run->command;
            const QList<journal::FileEntry> &changed = stored.run->files;
            e.summary = summaryOf(*stored.run, changed.size(), [&changed](qsizetype at) {
                return std::pair<const QString &, const QString &>(changed.at(at).before, changed.at(at).after);
            });
            e.partlyUndone = stored.run->partlyUndone;
            e.accounts = stored.run->counts.value(QStringLiteral("accounts")).toInt();
            e.interrupted = !stored.run->ended;
            e.undone = stored.run->undone;
            e.undoes = stored.run->undoes;
        }
        entries << e;
    }
    return entries;
}

} // namespace pm
