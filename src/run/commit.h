// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The protocol that puts a batch in place in a real directory:
//   1. one file-system flush for every staged file of the batch (instead of one per file);
//   2. the backup copies renamed into backup/ (an older copy with other bytes first renamed to its
//      number, see numberedBackup.h), and backup/ flushed, before any file they protect is
//      touched; a file whose copy failed is left as it is;
//   3. the files: the new contents renamed over the old (a new name only where it is free), then
//      the old name of a converted file removed;
//   4. the directory flushed, so the renames and removals are durable.
// A crash therefore leaves every file either as it was or fully changed, and a file whose backup
// could not be made is never changed.

#include "run/directoryView.h"
#include "run/fileChange.h"
#include "run/runReport.h"

#include <vector>

namespace pm {

// Commits `batch` in `directory` and records in `report` the copies, writes, renames and
// failures, in the order of the batch.
void commitBatch(std::vector<StagedChange> batch, const DirectoryView &directory, RunReport &report);

} // namespace pm
