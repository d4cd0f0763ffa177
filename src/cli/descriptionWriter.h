// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two ways `info` writes a file's description: as text and as a JSON object, both from the
// same typed description.

#include "describe/fileDescription.h"

#include <QJsonObject>
#include <QTextStream>

namespace pm::cli {

// Whether a description has a text form: the file was of a known kind and could be read.
bool hasText(const describe::FileDescription &d);
// The whole text form: the file, its kind, model and size, then every record.
void writeDescriptionText(QTextStream &s, const describe::FileDescription &d);

// One line: the file, its kind, model, size check, record count and first record's name.
void writeSummaryLine(QTextStream &s, const describe::FileDescription &d);

QJsonObject descriptionJson(const describe::FileDescription &d);

// descriptionJson(d) as indented JSON, every line moved right by `indent` spaces, written record by
// record, so that a bundle's 512 records are never one document in memory.
void writeDescriptionJson(QTextStream &s, const describe::FileDescription &d, int indent);

} // namespace pm::cli
