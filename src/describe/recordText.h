// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A preset as the lines of text `info` shows and the library's details pane reads: the blocks of
// a record each once, in the order the signal passes them; an HD 300/400 preset field by field.

#include "describe/fileDescription.h"

#include <QTextStream>

namespace pm::describe {

// "pre" or "post".
QString placementName(Placement p);

// The record's label line, then its inputs and blocks, each line indented.
void writeRecordText(QTextStream &s, const RecordDescription &r);
void writeCompactText(QTextStream &s, const CompactPresetDescription &p);

} // namespace pm::describe
