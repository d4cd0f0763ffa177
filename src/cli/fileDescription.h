#pragma once
// What `patchmorph-cli info` shows of one file: a JSON object describing its kind, model, size
// and the presets it holds, and the text rendered from that object. Describing works on the
// bytes a reader hands over, so it runs the same on a file, a buffer in a test or a fuzzer's input.

#include "cli/cliSupport.h"

#include <QJsonObject>
#include <QString>
#include <QTextStream>
#include <functional>

namespace pm::cli {

struct FileDescription {
    QJsonObject json;
    QString problem; // set when the file counts as failed
};

// Reads at most the given number of leading bytes of the file being described, with its size.
using FileReader = std::function<FileRead(qint64 maxBytes)>;

// Describes the file at `path`; only its name decides the kind, and its bytes come from `read`
// (called at most once, not at all for a name of no known kind).
FileDescription describeFile(const QString &path, const FileReader &read);

// Whether a description has a text form: the file was of a known kind and could be read.
bool hasText(const QJsonObject &file);
// The text form of a description, as `info` prints it; only for descriptions that hasText.
void printDescription(QTextStream &s, const QJsonObject &file);

} // namespace pm::cli
