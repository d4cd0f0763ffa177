// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a command prints, as text for a terminal or as one JSON document: chosen once per command
// (--json), and the one place either is written. In text, lines go to standard output as they
// come and failures to standard error; in JSON, members make one document, printed at the end.

#include "run/runReport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace pm::cli {

class CommandLine;

// Failures as JSON: [{"path": ..., "reason": ...}], names shown as every command shows them.
QJsonArray failuresJson(const QList<Failure> &failures);

class Output {
public:
    explicit Output(bool json)
        : m_json(json)
    {
    }
    // --json, as the command line has it.
    static Output of(const CommandLine &line);

    bool json() const { return m_json; }
    // Text: a line of standard output.
    Output &line(const QString &text);
    // JSON: a member of the document.
    Output &member(const QString &key, const QJsonValue &value);
    // Text: "PATH: reason" on standard error, a line each; JSON: the document's "failures".
    Output &failures(const QList<Failure> &failures);
    // Prints the document (JSON) and flushes both streams.
    void finish();

private:
    bool m_json;
    QJsonObject m_document;
};

} // namespace pm::cli
