// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli undo DIR` and `patchmorph-cli history DIR`: taking a Run back from its journal,
// and the Runs a directory's journal holds.

#include "run/undo.h"
#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/output.h"
#include "fs/fileNames.h"
#include "process/termination.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pm::cli {

namespace {

// Takes back a Run recorded in a directory's journal, and lists the Runs recorded there. Both
// commands get DIR from directoryArgument and report through Output, which receives text lines and
// JSON members side by side. runUndo fills UndoOptions, calls undoRun and words each item with
// outcomeText; runHistory does the same for the entries that history returns. Termination is
// caught before the undo starts and acted on after its result is written.
QString outcomeText(const journal::UndoItem &item)
{
    switch (item.outcome) {
    case journal::UndoOutcome::PutBack:
        return item.backAs.isEmpty() ? QStringLiteral("put back")
                                     : QStringLiteral("put back as ") + displayName(item.backAs);
    case journal::UndoOutcome::Removed:
        return QStringLiteral("removed");
    case journal::UndoOutcome::AlreadyBack:
        return QStringLiteral("already as before the Run");
    case journal::UndoOutcome::Left:
        return item.reason;
    }
    // Reached if the outcome is none of the values above. The switch has no default, so a compiler
    // can warn when a new outcome is not handled.
    return {};
}

// Takes exactly one positional argument. With "a b" the message names "b", the first one too many.
std::optional<QString> directoryArgument(const CommandLine &line, UsageError &error)
{
    const QStringList positional = line.positionalArguments();
    if (positional.size() != 1) {
        error.message = positional.isEmpty() ? QStringLiteral("missing DIR")
                                             : QStringLiteral("unexpected argument '%1'").arg(displayName(positional.at(1)));
        return std::nullopt;
    }
    return positional.first();
}

int runUndo(const CommandLine &line)
{
    UsageError error;
    const std::optional<QString> directory = directoryArgument(line, error);
    UndoOptions options;
    options.dryRun = line.isSet(QStringLiteral("dry-run"));
    // Shares error with directoryArgument, so the number is not parsed once a message about DIR is
    // there.
    if (const std::optional<QString> number = line.value(QStringLiteral("run"), error); number && error.message.isEmpty()) {
        bool ok = false;
        options.run = number->toLongLong(&ok);
        // Text that is no number gives ok false; 0 and negative numbers parse but name no Run, so
        // they are refused too.
        if (!ok || options.run < 1)
            error.message = QStringLiteral("--run takes the number of a Run, as history shows it");
    }
    // All usage errors end here, before the signal handling is changed or the directory is
    // touched.
    if (!directory || !error.message.isEmpty())
        return reportUsageError(line.command().name, error.message);
    options.lockWaiting.wait = !line.isSet(QStringLiteral("no-wait"));
    // Captures directory by reference, which holds because undoRun returns before the local goes
    // away. The message goes to standard error, so JSON on standard output stays whole, and
    // Qt::endl flushes it while the wait is still on.
    options.lockWaiting.started = [&directory] {
        err() << "waiting for another Run on " << displayName(*directory) << "..." << Qt::endl;
    };
    // Asked to end, an undo gives up waiting for the lock; one under way puts its one batch in place
    // (it cannot stop half way) and the program then ends by the signal.
    catchTermination();
    options.lockWaiting.cancelled = terminationRequested;

    // Items are shown line by line in a dry run and listed in the JSON; a plain undo prints just
    // its status, so it does not ask for them.
    options.keepItems = options.dryRun || line.isSet(QStringLiteral("json"));
    const UndoReport undo = undoRun(*directory, options);
    const RunReport &r = undo.report;
    Output o = Output::of(line);
    // Run numbers start at 1, so 0 means that the report names no Run and the heading is left out.
    if (undo.undoneRun > 0)
        o.line(QStringLiteral("Run %1: %2").arg(undo.undoneRun).arg(displayName(undo.undoneSummary)));
    QJsonArray items;
    for (const journal::UndoItem &item : undo.items) {
        items << QJsonObject{{QStringLiteral("file"), displayName(item.name)},
                             {QStringLiteral("outcome"), displayName(outcomeText(item))}};
        // The JSON array gets each item, while the text output lists them for a dry run alone.
        if (r.dryRun)
            o.line(displayName(item.name) + QStringLiteral(": ") + displayName(outcomeText(item)));
    }
    o.line(displayName(r.statusText))
        .member(QStringLiteral("status"), displayName(r.statusText))
        .member(QStringLiteral("run"), undo.undoneRun)
        .member(QStringLiteral("files"), items)
        .member(QStringLiteral("dryRun"), r.dryRun)
        .failures(r.failures);
    // With no journal number the key is absent rather than 0, so readers of the JSON must allow
    // for that.
    if (r.journalNumber > 0)
        o.member(QStringLiteral("journal"), r.journalNumber);
    o.finish();
    // Comes after finish() so that the result is written even when a signal arrived. Both streams
    // are flushed because a process ended by a signal does not flush its buffers.
    if (terminationRequested()) {
        out().flush();
        err().flush();
        endByTermination();
    }
    return r.ok() ? kExitOk : kExitFailures;
}

int runHistory(const CommandLine &line)
{
    UsageError error;
    const std::optional<QString> directory = directoryArgument(line, error);
    if (!directory)
        return reportUsageError(line.command().name, error.message);
    const QList<HistoryEntry> entries = history(*directory);
    // The journals' directory itself refused (a link, or not a directory): there is no history.
    if (entries.size() == 1 && entries.first().number == 0 && !entries.first().problem.isEmpty()) {
        // Goes to standard error with --json as well, so in this case no JSON object is printed.
        err() << "patchmorph-cli " << line.command().name << ": " << displayName(entries.first().problem) << Qt::endl;
        return kExitFailures;
    }
    Output o = Output::of(line);
    QJsonArray runs;
    // Affects the text output; the JSON still gets "runs" as an empty array below.
    if (entries.isEmpty())
        o.line(QStringLiteral("No Runs in ") + displayName(*directory));
    for (const HistoryEntry &e : entries) {
        QJsonObject j{{QStringLiteral("number"), e.number}};
        // Pads to four places so that the columns line up: 7 becomes "   7". A longer number is
        // not cut.
        const QString number = QString::number(e.number).rightJustified(4) + QStringLiteral("  ");
        // An entry that cannot be read has just its number and problem in the JSON, and the
        // listing goes on with the next one.
        if (!e.problem.isEmpty()) {
            j.insert(QStringLiteral("problem"), e.problem);
            o.line(number + QStringLiteral("cannot be read: ") + e.problem);
        } else {
            j.insert(QStringLiteral("time"), e.time.toString(Qt::ISODate));
            j.insert(QStringLiteral("command"), e.command);
            j.insert(QStringLiteral("summary"), e.summary);
            j.insert(QStringLiteral("interrupted"), e.interrupted);
            j.insert(QStringLiteral("undone"), e.undone);
            j.insert(QStringLiteral("partlyUndone"), e.partlyUndone);
            // A value of 0 leaves the key out, here and for the accounts below.
            if (e.undoes)
                j.insert(QStringLiteral("undoes"), e.undoes);
            if (e.accounts)
                j.insert(QStringLiteral("translationAccounts"), e.accounts);
            // The text shows local time to the minute, while the JSON has the ISO form of the time
            // as it was given. A Run marked both undone and partly undone is shown as undone.
            o.line(number + e.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("  ") +
                   e.summary +
                   (e.accounts
                        ? QStringLiteral("  (what each translation kept and dropped: diff DIR --run %1)").arg(e.number)
                        : QString()) +
                   (e.undone         ? QStringLiteral("  (undone)")
                    : e.partlyUndone ? QStringLiteral("  (partly undone: undo takes the rest)")
                                     : QString()));
        }
        runs << j;
    }
    o.member(QStringLiteral("runs"), runs).finish();
    // Entries with a problem do not change the exit code, since the listing itself worked.
    return kExitOk;
}

} // namespace

// Sets run but no plan: an undo is built from the journal, not from a plan as translate's Run is.
Command undoCommand()
{
    Command c;
    c.name = QStringLiteral("undo");
    c.arguments = QStringLiteral("DIR");
    c.summary = QStringLiteral("take back the most recent Run in DIR");
    c.description = QStringLiteral(
        "Puts back every file the most recent Run in DIR changed, as it was before, names included, and\n"
        "removes the files it created. A file changed, removed or renamed since the Run is left as it is\n"
        "and reported. Undo uses the Run's journal in DIR/.patchmorph/, not backup/, which it never\n"
        "touches; it is a Run of its own, so it can be undone in turn (--run with its number).");
    // An empty value name marks a plain switch; --run is the one option here that takes a value.
    c.options = {
        {QStringLiteral("run"), QStringLiteral("N"), QStringLiteral("undo Run N of the history instead of the most recent one")},
        {QStringLiteral("dry-run"), {}, QStringLiteral("list what would be put back and write nothing")},
        {QStringLiteral("json"), {}, QStringLiteral("print the result as one JSON object")},
        {QStringLiteral("no-wait"), {},
         QStringLiteral("fail at once when another Run is working in DIR, instead of waiting for it")},
    };
    c.run = runUndo;
    return c;
}

Command historyCommand()
{
    Command c;
    c.name = QStringLiteral("history");
    c.arguments = QStringLiteral("DIR");
    c.summary = QStringLiteral("list the Runs in DIR, newest first");
    c.description = QStringLiteral("Lists the Runs the journal of DIR holds, newest first: number, time, what the Run did\n"
                                   "and whether it was undone.");
    c.options = {
        {QStringLiteral("json"), {}, QStringLiteral("print the result as one JSON object")},
    };
    c.run = runHistory;
    return c;
}

} // namespace pm::cli
