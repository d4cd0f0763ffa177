// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The protocol that puts a batch in place in a real directory:
//   1. one file-system flush for every staged file of the batch (instead of one per file), while
//      the free names the files are to take are looked up, so that their links find them cached;
//   2. the backups put into backup/ (an older copy with other bytes first renamed to its number,
//      see numberedBackup.h), and backup/ flushed, before any file they protect is touched; a file
//      whose backup failed is left as it is. Where backup/ is on the file's file system the backup
//      is the file itself: a second name of its inode, backup/NAME, checked to be the file as it
//      was read (and taken away again when it is not); elsewhere, or where no link can be made, a
//      copy;
//   3. the files: the new contents put in place over the old (a new name only where it is free),
//      then the old name of a converted file removed, or moved into backup/ as its backup; beside
//      them the copies that protect no file of the batch (a translation's source, a file a step
//      left as it was), then backup/ flushed again. A file replaced or removed with no backup is
//      held open and let go on other threads (see fs::releaseLater), so that freeing its blocks
//      does not hold up the batch;
//   4. a backup made by link whose file was not replaced after all gets bytes of its own, so no
//      backup stays a name of a live file;
//   5. the directory (and backup/, when a name moved there) flushed, so the renames and removals
//      are durable.
// A crash therefore leaves every file either as it was or fully changed, and a file whose backup
// could not be made is never changed.

#include "run/directoryView.h"
#include "run/fileChange.h"
#include "run/runReport.h"

#include <vector>

namespace pm {

// Commits `batch` in `directory`: what became of each change (its copy, write, rename, removal and
// failures), in the order of the batch. With Later, step 5 is left to flushDirectories, so
// that what waits for the names the batch gave need not wait for the flush too.
enum class DirectoryFlush { Now, Later };
BatchOutcome commitBatch(std::vector<StagedChange> batch, const DirectoryView &directory,
                         DirectoryFlush flush = DirectoryFlush::Now);
// Step 5 of a batch committed with FlushLater; its failures go into the outcome's.
void flushDirectories(BatchOutcome &outcome, const DirectoryView &directory);

} // namespace pm
