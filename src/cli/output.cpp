// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output.h"

#include "cli/command.h"
#include "cli/console.h"
#include "fs/fileNames.h"

#include <QJsonDocument>

namespace pm::cli {

QJsonArray failuresJson(const QList<Failure> &failures)
{
    QJsonArray list;
    for (const Failure &f : failures)
        list << QJsonObject{{QStringLiteral("path"), displayName(f.path)},
                            {QStringLiteral("reason"), displayName(f.reason)}};
    return list;
}

Output Output::of(const CommandLine &line)
{
    return Output(line.isSet(QStringLiteral("json")));
}

Output &Output::line(const QString &text)
{
    // Dropped in JSON mode, just as member() drops its value in text mode, so a command can call
    // both in one chain without asking which mode it is in.
    if (!m_json)
        out() << text << '\n';
    return *this;
}

Output &Output::member(const QString &key, const QJsonValue &value)
{
    if (m_json)
        m_document.insert(key, value);
    return *this;
}

Output &Output::failures(const QList<Failure> &failures)
{
    if (m_json) {
        // Inserted even for an empty list, so the document has a "failures" array after this call
        // whether or not anything failed.
        m_document.insert(QStringLiteral("failures"), failuresJson(failures));
        return *this;
    }
    out().flush(); // the status line before the failures, as a terminal shows both
    for (const Failure &f : failures)
        err() << displayName(f.path) << ": " << displayName(f.reason) << '\n';
    return *this;
}

void Output::finish()
{
    // Nothing of the document is printed before this point, so a JSON command that skips finish()
    // prints none of it. Indented output already ends with a line break.
    if (m_json)
        out() << QJsonDocument(m_document).toJson(QJsonDocument::Indented);
    out().flush();
    err().flush();
}

} // namespace pm::cli
