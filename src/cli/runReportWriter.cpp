// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/runReportWriter.h"

#include "cli/output.h"

#include "fs/fileNames.h"
#include "plan/planText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pm::cli {

// Renders a finished RunReport in two forms: plain lines split over two streams, or one JSON
// object. Paths, reasons and the status go through displayName on their way out, while a file's
// notes are looked up by the outcome's raw path. The JSON form is built completely by reportJson
// and only then written. Both forms branch on dryRun, since the per-file outcomes are what a dry
// run has to show.
void writeReportText(QTextStream &out, QTextStream &err, const RunReport &report, const FileNotes &notes)
{
    if (report.dryRun) {
        // What would happen to each file, as the window's preview shows it.
        for (const FileOutcome &o : report.outcomes) {
            out << displayName(o.file) << ": " << displayName(outcomeText(o.done, o.failures)) << "\n";
            for (const QString &line : notes.text.value(o.file))
                out << "  " << displayName(line) << "\n";
        }
    }
    // Qt::endl also flushes, so the status is out before the first failure line is put in the
    // error stream.
    out << displayName(report.statusText) << Qt::endl;
    for (const Failure &f : report.failures)
        err << displayName(f.path) << ": " << displayName(f.reason) << "\n";
    // The failure lines end in a plain "\n", which leaves them in the stream's buffer until this
    // flush.
    err.flush();
}

namespace {

QJsonArray displayNames(const QStringList &texts)
{
    QJsonArray a;
    for (const QString &t : texts)
        a << displayName(t);
    return a;
}

} // namespace

// Paths, reasons and the status may hold names; each goes out as displayName shows it.
QJsonObject reportJson(const RunReport &report, const FileNotes &notes)
{
    const QJsonArray failures = failuresJson(report.failures);
    QJsonArray renamed;
    for (const Rename &r : report.renamed)
        renamed << QJsonObject{{QStringLiteral("from"), displayName(r.from)}, {QStringLiteral("to"), displayName(r.to)}};
    // A count that is unset goes out as 0, so these keys are present in each report.
    QJsonObject json{
        {QStringLiteral("status"), displayName(report.statusText)},
        {QStringLiteral("converted"), report.tally.converted.value_or(0)},
        {QStringLiteral("translated"), report.tally.translated.value_or(0)},
        {QStringLiteral("modified"), report.tally.edited.value_or(0)},
        {QStringLiteral("translatedInto"), report.tally.outputs},
        {QStringLiteral("upToDate"), report.tally.upToDate},
        {QStringLiteral("failures"), failures},
        {QStringLiteral("written"), displayNames(report.written)},
        {QStringLiteral("backedUp"), displayNames(report.backedUp)},
        {QStringLiteral("renamed"), renamed},
        {QStringLiteral("dryRun"), report.dryRun},
    };
    if (report.dryRun) {
        QJsonArray plan;
        for (const FileOutcome &o : report.outcomes) {
            QJsonObject entry{{QStringLiteral("file"), displayName(o.file)},
                              {QStringLiteral("done"), displayNames(o.done)},
                              {QStringLiteral("failures"), displayNames(o.failures)}};
            // A file without a note gets no such key, rather than an empty object.
            if (notes.json.contains(o.file))
                entry.insert(notes.jsonKey, notes.json.value(o.file));
            plan << entry;
        }
        json.insert(QStringLiteral("plan"), plan);
    } else {
        if (report.journalNumber > 0)
            json.insert(QStringLiteral("journal"), report.journalNumber);
        // Tests the notes, not the outcomes: with notes that match no outcome, "files" is still
        // written, as an empty array.
        if (!notes.json.isEmpty()) {
            QJsonArray files;
            for (const FileOutcome &o : report.outcomes) {
                if (notes.json.contains(o.file))
                    files << QJsonObject{{QStringLiteral("file"), displayName(o.file)},
                                         {notes.jsonKey, notes.json.value(o.file)}};
            }
            json.insert(QStringLiteral("files"), files);
        }
    }
    return json;
}

void writeReportJson(QTextStream &out, const RunReport &report, const FileNotes &notes)
{
    out << QJsonDocument(reportJson(report, notes)).toJson(QJsonDocument::Indented) << Qt::flush;
}

} // namespace pm::cli
