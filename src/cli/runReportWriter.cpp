// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/runReportWriter.h"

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
            out << o.file << ": " << what.join(QStringLiteral("; ")) << "\n";
        }
    }
    out << report.statusText << Qt::endl;
    for (const Failure &f : report.failures)
        err << f.path << ": " << f.reason << "\n";
    err.flush();
}

QJsonObject reportJson(const RunReport &report)
{
    QJsonArray failures;
    for (const Failure &f : report.failures)
        failures << QJsonObject{{QStringLiteral("path"), f.path}, {QStringLiteral("reason"), f.reason}};
    QJsonArray renamed;
    for (const Rename &r : report.renamed)
        renamed << QJsonObject{{QStringLiteral("from"), r.from}, {QStringLiteral("to"), r.to}};
    QJsonObject json{
        {QStringLiteral("status"), report.statusText},
        {QStringLiteral("converted"), report.tally.converted.value_or(0)},
        {QStringLiteral("translated"), report.tally.translated.value_or(0)},
        {QStringLiteral("modified"), report.tally.edited.value_or(0)},
        {QStringLiteral("failures"), failures},
        {QStringLiteral("written"), QJsonArray::fromStringList(report.written)},
        {QStringLiteral("backedUp"), QJsonArray::fromStringList(report.backedUp)},
        {QStringLiteral("renamed"), renamed},
        {QStringLiteral("dryRun"), report.dryRun},
    };
    if (report.dryRun) {
        QJsonArray plan;
        for (const FileOutcome &o : report.outcomes)
            plan << QJsonObject{{QStringLiteral("file"), o.file},
                                {QStringLiteral("done"), QJsonArray::fromStringList(o.done)},
                                {QStringLiteral("failures"), QJsonArray::fromStringList(o.failures)}};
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
