#include "cli/runReportWriter.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pm::cli {

void writeReportText(QTextStream &out, QTextStream &err, const RunReport &report)
{
    if (report.dryRun) {
        for (const QString &p : report.backedUp)
            out << "would back up: " << p << "\n";
        for (const Rename &r : report.renamed)
            out << "would rename: " << r.from << " -> " << r.to << "\n";
        for (const QString &p : report.written)
            out << "would write: " << p << "\n";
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
    return QJsonObject{
        {QStringLiteral("status"), report.statusText},
        {QStringLiteral("converted"), report.convertedCount},
        {QStringLiteral("modified"), report.modifiedCount},
        {QStringLiteral("failures"), failures},
        {QStringLiteral("written"), QJsonArray::fromStringList(report.written)},
        {QStringLiteral("backedUp"), QJsonArray::fromStringList(report.backedUp)},
        {QStringLiteral("renamed"), renamed},
        {QStringLiteral("dryRun"), report.dryRun},
    };
}

void writeReportJson(QTextStream &out, const RunReport &report)
{
    out << QJsonDocument(reportJson(report)).toJson(QJsonDocument::Indented) << Qt::flush;
}

} // namespace pm::cli
