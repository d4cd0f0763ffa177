// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The protocol that puts a batch in place in a real directory:
//   1. the backups that are the file itself: where backup/ is on the file's file system, a second
//      name of its inode, backup/NAME (an older copy with other bytes first renamed to its number,
//      see numberedBackup.h), checked to be the file as it was read (and taken away again when it
//      is not); where no link can be made, a copy flushed on its own. Then the hidden names the new
//      contents are renamed from. Both are made while the disk still writes the staged data;
//   2. one file-system flush for every staged file of the batch (instead of one per file), which
//      also makes those backups and names durable; where it fails, nothing is changed and the
//      backups just made go again;
//   3. the copies staged as backups (backup/ elsewhere, a file that is not replaced) put into
//      backup/ with the same rule, and backup/ flushed, before any file they protect is touched. A
//      file whose backup failed is left as it is;
//   4. the files: the new contents put in place over the old (a new name only where it is free),
//      then the old name of a converted file removed, or moved into backup/ as its backup. A file
//      replaced or removed with no backup is held open and let go on other threads (see
//      fs::releaseLater), so that freeing its blocks does not hold up the batch;
//   5. a backup made by link whose file was not replaced after all gets bytes of its own, so no
//      backup stays a name of a live file;
//   6. the directory (and backup/, when a name moved there) flushed, so the renames and removals
//      are durable.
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
