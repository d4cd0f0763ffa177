// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli undo DIR` and `patchmorph-cli history DIR`: taking a Run back from its journal,
// and the Runs a directory's journal holds.

#include "cli/commands/commands.h"
#include "cli/console.h"
#include "fs/fileNames.h"
#include "run/undo.h"
#include "process/termination.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pm::cli {

namespace {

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
    return {};
}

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
    if (const std::optional<QString> number = line.value(QStringLiteral("run"), error); number && error.message.isEmpty()) {
        bool ok = false;
        options.run = number->toLongLong(&ok);
        if (!ok || options.run < 1)
            error.message = QStringLiteral("--run takes the number of a Run, as history shows it");
    }
    if (!directory || !error.message.isEmpty())
        return reportUsageError(line.command().name, error.message);
    options.lockWaiting.wait = !line.isSet(QStringLiteral("no-wait"));
    options.lockWaiting.started = [&directory] {
        err() << "waiting for another Run on " << displayName(*directory) << "..." << Qt::endl;
    };
    // Asked to end, an undo gives up waiting for the lock; one under way puts its one batch in place
    // (it cannot stop half way) and the program then ends by the signal.
    catchTermination();
    options.lockWaiting.cancelled = terminationRequested;

    options.keepItems = options.dryRun || line.isSet(QStringLiteral("json"));
    const UndoReport undo = undoRun(*directory, options);
    const RunReport &r = undo.report;
    if (line.isSet(QStringLiteral("json"))) {
        QJsonArray items;
        for (const journal::UndoItem &item : undo.items)
            items << QJsonObject{{QStringLiteral("file"), displayName(item.name)},
                                 {QStringLiteral("outcome"), displayName(outcomeText(item))}};
        QJsonArray failures;
        for (const Failure &f : r.failures)
            failures << QJsonObject{{QStringLiteral("path"), displayName(f.path)},
                                    {QStringLiteral("reason"), displayName(f.reason)}};
        QJsonObject o{{QStringLiteral("status"), displayName(r.statusText)}, {QStringLiteral("run"), undo.undoneRun},
                      {QStringLiteral("files"), items},      {QStringLiteral("failures"), failures},
                      {QStringLiteral("dryRun"), r.dryRun}};
        if (r.journalNumber > 0)
            o.insert(QStringLiteral("journal"), r.journalNumber);
        out() << QJsonDocument(o).toJson(QJsonDocument::Indented) << Qt::flush;
    } else {
        if (undo.undoneRun > 0)
            out() << "Run " << undo.undoneRun << ": " << displayName(undo.undoneSummary) << "\n";
        if (r.dryRun) {
            for (const journal::UndoItem &item : undo.items)
                out() << displayName(item.name) << ": " << displayName(outcomeText(item)) << "\n";
        }
        out() << displayName(r.statusText) << Qt::endl;
        for (const Failure &f : r.failures)
            err() << displayName(f.path) << ": " << displayName(f.reason) << "\n";
        err().flush();
    }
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
        err() << "patchmorph-cli " << line.command().name << ": " << displayName(entries.first().problem) << Qt::endl;
        return kExitFailures;
    }
    if (line.isSet(QStringLiteral("json"))) {
        QJsonArray runs;
        for (const HistoryEntry &e : entries) {
            QJsonObject o{{QStringLiteral("number"), e.number}};
            if (!e.problem.isEmpty()) {
                o.insert(QStringLiteral("problem"), e.problem);
            } else {
                o.insert(QStringLiteral("time"), e.time.toString(Qt::ISODate));
                o.insert(QStringLiteral("command"), e.command);
                o.insert(QStringLiteral("summary"), e.summary);
                o.insert(QStringLiteral("interrupted"), e.interrupted);
                o.insert(QStringLiteral("undone"), e.undone);
                o.insert(QStringLiteral("partlyUndone"), e.partlyUndone);
                if (e.undoes)
                    o.insert(QStringLiteral("undoes"), e.undoes);
            }
            runs << o;
        }
        out() << QJsonDocument(QJsonObject{{QStringLiteral("runs"), runs}}).toJson(QJsonDocument::Indented) << Qt::flush;
        return kExitOk;
    }
    if (entries.isEmpty())
        out() << "No Runs in " << displayName(*directory) << "\n";
    for (const HistoryEntry &e : entries) {
        out() << QString::number(e.number).rightJustified(4) << "  ";
        if (!e.problem.isEmpty()) {
            out() << "cannot be read: " << e.problem << "\n";
            continue;
        }
        out() << e.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) << "  " << e.summary
              << (e.undone         ? "  (undone)"
                  : e.partlyUndone ? "  (partly undone: undo takes the rest)"
                                   : "")
              << "\n";
    }
    out().flush();
    return kExitOk;
}

} // namespace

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
