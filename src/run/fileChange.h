// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a step asks for one file: its backup copy, its new contents, the removal of its old name.

#include "fs/fileAccess.h"
#include "journal/journal.h"
#include "run/runReport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pm {

// Turns the bytes of a file into the bytes of the file a step writes from it.
using Transform = std::function<QByteArray(QByteArray)>;

// Where new contents come from: `transform` applied to `source` as the Run sees it. A dry run
// writes nothing and keeps this in place of the bytes, so that a later step of the same Run that
// reads the target sees what the real Run would have written there.
struct Derivation {
    QString source;
    Transform transform;
};

struct FileChange {
    QString subject;              // the file handled; failures are reported against it
    QString backupName;           // file name of the copy in backup/; empty for none
    QByteArray backupBytes;
    std::optional<unsigned> backupMode; // permission bits the copy keeps
    QString target;               // absolute path written; empty for none
    QByteArray bytes;             // the target's new contents: madeFrom applied to its source
    Derivation madeFrom;
    bool targetMustBeFree = false; // a conversion never replaces a file
    // The target was free when the change was made (a new translation output): a file that
    // appears there before the change is put in place is a user's file without a backup copy, and
    // is not replaced.
    bool targetWasFree = false;
    std::optional<unsigned> mode; // permission bits of the file being replaced
    // The owner, group and extended attributes of the file replaced (or converted): the new file
    // keeps them, and the copy in backup/ keeps them with the original's modification time.
    std::shared_ptr<const fs::FileAttributes> attributes;
    QString removeAfter;          // removed once the target is in place (the converted file)
    // The subject as this Run read it. When set, the change is only put in place while the
    // subject is still that file: a file another program saved or removed meanwhile is neither
    // replaced nor removed.
    std::optional<fs::FileStamp> subjectAsRead;
    // The subject had more than one name when it was read: its backup is then a copy of the bytes
    // read, never its inode linked or moved into backup/ (a save in place through the other name
    // would rewrite the backup).
    bool subjectHasOtherNames = false;
    QString renamedTo;            // for the report: subject is renamed (converted) to this path
    QString owner;                // the file the step listed that this change is made for
    // What the journal records once the change is in place (how to put the old bytes back).
    std::optional<journal::FileEntry> journalEntry;
    // A translation output: the source it is translated from. One source's outputs are written
    // all together or not at all.
    QString outputOf;
    // A line the journal keeps beside the change once it is in place: the account of a translation,
    // on the first output of each source and target (made where the change is prepared).
    QByteArray note;
};

// A change ready to be put in place, with the staged files a real directory wrote for it (none in
// a dry run). Dropping it removes them.
struct StagedChange {
    FileChange change;
    // backup/NAME holds the bytes of the copy already, so none is staged: it is kept as it is.
    bool backupKept = false;
    // The copy is the file itself, not a copy of its bytes: the file is linked into backup/ before
    // it is replaced (its blocks then stay where they are, and nothing is copied), or, for a file a
    // conversion renames, its old name is moved there. Set only where backup/ is on the file's
    // file system; elsewhere `backup` holds a staged copy.
    bool backupByLink = false;
    bool backupByMove = false;
    fs::StagedFile backup;
    fs::StagedFile target;
};

// What became of one staged change once its batch was put in place (in a dry run: would have
// been). Everything that learns what a batch did (the report, the journal's record of what was
// placed, the names the Run gave, the listing of the directory, the rows of the preview) reads it
// from these, one per change, in the order of the batch.
struct ChangeOutcome {
    QString owner;            // the file the step listed
    QString subject;          // the file handled
    QString written;          // the path new contents were put at
    QString renamedTo;        // the subject's new name, once its old one went
    QString backup;           // the backup copy made (or found holding these bytes already)
    bool backupMoved = false; // that copy is the converted file's old name, moved into backup/
    bool backupKept = false;  // that copy was there already: none was made
    QString removed;          // the file removed outright
    QString goneName;         // a name the change gave up (the old name of a converted file, a removal)
    QList<Failure> failures;  // why (part of) it was not done
    // Whether the change did what its journal entry records.
    bool placed() const { return !written.isEmpty() || !renamedTo.isEmpty() || !removed.isEmpty(); }
};

// A file that held the result of its change already, so was left as it is.
struct UpToDate {
    QString path;
    QString owner; // the file the step listed
};

// What putting one batch in place did: an outcome per change, and failures of the batch as a whole
// (a flush of the directory).
struct BatchOutcome {
    std::vector<ChangeOutcome> changes;
    QList<Failure> failures;
    // The flushes of the directories it still owes (see commitBatch): names were put in the
    // directory, or moved into backup/.
    bool directoryChanged = false;
    bool movedIntoBackup = false;
};

} // namespace pm
