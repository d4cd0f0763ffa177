// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/runReportWriter.h"

#include "run/fileNames.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pm::cli {

void writeReportText(QTextStream &out, QTextStream &err, const RunReport &report)
{
    if (report.dryRun) {
        // What would happen to each file, as the window's preview shows it.
        for (const FileOutcome &o : report.outcomes) {
            QStringList what = o.done;
            for (const QString &why : o.failures)
                what << QStringLiteral("left unchanged: ") + why;
            out << displayName(o.file) << ": " << displayName(what.join(QStringLiteral("; "))) << "\n";
        }
    }
    out << displayName(report.statusText) << Qt::endl;
    for (const Failure &f : report.failures)
        err << displayName(f.path) << ": " << displayName(f.reason) << "\n";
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
QJsonObject reportJson(const RunReport &report)
{
    QJsonArray failures;
    for (const Failure &f : report.failures)
        failures << QJsonObject{{QStringLiteral("path"), displayName(f.path)},
                                {QStringLiteral("reason"), displayName(f.reason)}};
    QJsonArray renamed;
    for (const Rename &r : report.renamed)
        renamed << QJsonObject{{QStringLiteral("from"), displayName(r.from)}, {QStringLiteral("to"), displayName(r.to)}};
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
        for (const FileOutcome &o : report.outcomes)
            plan << QJsonObject{{QStringLiteral("file"), displayName(o.file)},
                                {QStringLiteral("done"), displayNames(o.done)},
                                {QStringLiteral("failures"), displayNames(o.failures)}};
        json.insert(QStringLiteral("plan"), plan);
    } else if (report.journalNumber > 0) {
        json.insert(QStringLiteral("journal"), report.journalNumber);
    }
    return json;
}

void writeReportJson(QTextStream &out, const RunReport &report)
{
    out << QJsonDocument(reportJson(report)).toJson(QJsonDocument::Indented) << Qt::flush;
}

} // namespace pm::cli
