// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/undo.h"

#include "run/directoryTransaction.h"
#include "run/fileAccess.h"
#include "run/undoPlan.h"

#include <QFileInfo>

namespace pm {

namespace {

QString files(int n)
{
    return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n);
}

// The history's line for a Run: its summary, or for one killed before its end what its journal
// tells (it wrote no summary): the command, and how many files it may have changed.
QString summaryOf(const journal::RunRecord &run)
{
    if (run.ended)
        return run.summary;
    return QStringLiteral("%1, interrupted: %2 may have been changed").arg(run.command, files(int(run.files.size())));
}

// The Run to undo: the one asked for, or the newest that is neither undone nor an undo. Any
// journal newer than it that cannot be read makes undo refuse: it may be the Run meant.
std::optional<journal::RunRecord> runToUndo(const QString &directory, journal::RunNumber number, QString *why)
{
    const QList<journal::StoredRun> runs = journal::storedRuns(directory);
    for (qsizetype i = runs.size() - 1; i >= 0; --i) {
        const journal::StoredRun &stored = runs.at(i);
        if (number && stored.number != number)
            continue;
        if (!stored.run) {
            *why = QStringLiteral("cannot undo: the journal %1 cannot be read (%2); nothing was changed")
                       .arg(stored.path, stored.error);
            return std::nullopt;
        }
        if (number) {
            if (stored.run->undone) {
                *why = QStringLiteral("Run %1 is undone already; nothing was changed").arg(number);
                return std::nullopt;
            }
            return stored.run;
        }
        if (!stored.run->undone && stored.run->undoes == 0)
            return stored.run;
    }
    *why = number ? QStringLiteral("no Run %1 in the history of %2").arg(number).arg(directory)
                  : QStringLiteral("no Run to undo in %1").arg(directory);
    return std::nullopt;
}

// The change that gives `name` its state after the undo, with the journal entry that undoes it.
FileChange changeFor(const QString &path, const QString &name, const std::optional<QByteArray> &after,
                     const Result<fs::FileContents> &now)
{
    FileChange change;
    change.subject = path;
    change.owner = path;
    if (now)
        change.subjectAsRead = now->stamp;
    if (!after) {
        change.removeAfter = path;
        change.journalEntry = journal::removedEntry(name, now->bytes);
        return change;
    }
    change.target = path;
    change.bytes = *after;
    if (now) {
        change.mode = now->mode;
        change.attributes = now->attributes;
        change.journalEntry = journal::replacedEntry(name, now->bytes, *after);
    } else {
        change.targetMustBeFree = true; // a name that came free is taken back only while it is
        change.journalEntry = journal::createdEntry(name, *after);
    }
    return change;
}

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
    const std::optional<journal::RunRecord> run = runToUndo(directory, options.run, &why);
    if (!run) {
        report.error = report.statusText = why;
        report.failures << Failure{directory, why};
        return result;
    }
    result.undoneRun = run->number;
    result.undoneSummary = summaryOf(*run);

    DirectoryTransaction transaction(directory, options.dryRun, report);
    const auto current = [&transaction](const QString &name) -> std::optional<QByteArray> {
        const Result<fs::FileContents> read = transaction.read(transaction.pathOf(name));
        return read ? std::optional<QByteArray>(read->bytes) : std::nullopt;
    };
    const journal::UndoPlan plan = journal::planUndo(*run, current);
    result.items = plan.items;
    for (const journal::UndoItem &item : plan.items) {
        if (item.outcome == journal::UndoOutcome::Left)
            report.failures << Failure{transaction.pathOf(item.name), item.reason};
    }

    journal::RunRecord header;
    header.time = QDateTime::currentDateTimeUtc();
    header.command = QStringLiteral("undo");
    header.undoes = run->number;
    header.options = QJsonObject{{QStringLiteral("run"), run->number}};
    journal::Recorder recorder(directory, header);
    if (!options.dryRun)
        transaction.keepJournal(&recorder);
    // A converted file goes back to its old name in one change, the old name put in place before the
    // converted one is removed, as the conversion did it: an undo stopped in between leaves both, never
    // neither.
    QHash<QString, std::optional<QByteArray>> finalStates;
    for (const journal::FinalState &state : plan.changes)
        finalStates.insert(state.name, state.bytes);
    QSet<QString> renamedBack;
    for (const journal::FileEntry &e : run->files) {
        if (e.action != journal::Action::ConvertedAndRenamed || renamedBack.contains(e.after) ||
            renamedBack.contains(e.before))
            continue;
        const auto gone = finalStates.constFind(e.after);
        const auto back = finalStates.constFind(e.before);
        if (gone == finalStates.cend() || *gone || back == finalStates.cend() || !*back)
            continue;
        const QString from = transaction.pathOf(e.after);
        const QString to = transaction.pathOf(e.before);
        const Result<fs::FileContents> now = transaction.read(from);
        if (!now || transaction.read(to))
            continue;
        FileChange change;
        change.subject = from;
        change.owner = from;
        change.subjectAsRead = now->stamp;
        change.target = to;
        change.bytes = **back;
        change.mode = now->mode;
        change.attributes = now->attributes;
        change.targetMustBeFree = true;
        change.renamedTo = to;
        change.removeAfter = from;
        change.journalEntry =
            journal::changedEntry(journal::Action::ConvertedAndRenamed, e.after, e.before, now->bytes, **back);
        FileResult out(transaction, from);
        out.stage(std::move(change));
        transaction.add(std::move(out));
        renamedBack << e.after << e.before;
    }
    for (const journal::FinalState &state : plan.changes) {
        if (renamedBack.contains(state.name))
            continue;
        const QString path = transaction.pathOf(state.name);
        FileResult out(transaction, path);
        out.stage(changeFor(path, state.name, state.bytes, transaction.read(path)));
        transaction.add(std::move(out));
    }
    const qsizetype failuresBefore = report.failures.size();
    transaction.commit();

    // What did not happen after all goes out of the counts.
    QSet<QString> failed;
    for (qsizetype i = failuresBefore; i < report.failures.size(); ++i)
        failed.insert(QFileInfo(report.failures.at(i).path).fileName());
    int putBack = 0;
    int removed = 0;
    for (const journal::UndoItem &item : plan.items) {
        if (failed.contains(item.name))
            continue;
        putBack += item.outcome == journal::UndoOutcome::PutBack ? 1 : 0;
        removed += item.outcome == journal::UndoOutcome::Removed ? 1 : 0;
    }
    const QString counts = QStringLiteral("%1 put back, %2 removed.").arg(files(putBack), files(removed));
    if (options.dryRun) {
        report.statusText = QStringLiteral("Dry run: ") + counts;
        return result;
    }
    report.statusText = QStringLiteral("Undone: ") + counts;
    const QString summary = QStringLiteral("undo of Run %1 (%2): %3").arg(run->number).arg(summaryOf(*run), files(putBack + removed));
    const Result<journal::RunNumber> number = recorder.finish(
        summary, QJsonObject{{QStringLiteral("putBack"), putBack}, {QStringLiteral("removed"), removed}});
    if (number)
        report.journalNumber = *number;
    else
        report.failures << Failure{directory, QStringLiteral("the undo's journal could not be written: ") +
                                                  number.error().reason};
    // The Run is undone once every file it changed is as it was (or was changed since and left).
    journal::RunRecord undone = *run;
    undone.undone = true;
    if (const Result<void> marked = journal::writeRun(directory, undone, true); !marked)
        report.failures << Failure{directory, QStringLiteral("Run %1 could not be marked as undone: ").arg(run->number) +
                                                  marked.error().reason};
    // Undoing an undo puts the Run it reversed back in place: that Run can be undone again.
    if (run->undoes > 0) {
        for (const journal::StoredRun &stored : journal::storedRuns(directory)) {
            if (stored.number != run->undoes || !stored.run)
                continue;
            journal::RunRecord again = *stored.run;
            again.undone = false;
            if (const Result<void> marked = journal::writeRun(directory, again, true); !marked)
                report.failures << Failure{directory, QStringLiteral("Run %1 could not be marked as in place again: ")
                                                              .arg(again.number) +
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
            e.summary = summaryOf(*stored.run);
            e.interrupted = !stored.run->ended;
            e.undone = stored.run->undone;
            e.undoes = stored.run->undoes;
        }
        entries << e;
    }
    return entries;
}

} // namespace pm
