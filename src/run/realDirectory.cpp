// SPDX-License-Identifier: GPL-3.0-or-later
// The directory as it is on disk: changes are staged as files beside their targets and committed
// by the batch protocol.

#include "fs/fileNames.h"
#include "run/commit.h"
#include "run/directoryView.h"
#include "run/numberedBackup.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

namespace pm {

namespace {

class RealDirectory final : public DirectoryView {
public:
    explicit RealDirectory(const QString &directory)
        : DirectoryView(directory, RunNames::Batches::Placed)
    {
    }
    // The files the Run replaced or removed are gone once it has ended, blocks and all.
    ~RealDirectory() override { fs::waitForReleases(); }

    Result<fs::FileContents> read(const QString &path) const override
    {
        return fs::readRegularFile(path, largestFileRead());
    }
    fs::PathKind kind(const QString &path) const override
    {
        return listedFree(path) ? fs::PathKind::Missing : fs::pathKind(path);
    }
    Result<StagedChange> stage(FileChange change) const override;
    BatchOutcome commit(std::vector<StagedChange> batch) override
    {
        BatchOutcome outcome = commitBatch(std::move(batch), *this, DirectoryFlush::Later);
        // The names the batch gave up, then those it wrote: of a name in both, what came last holds.
        QStringList gone;
        QStringList wrote;
        for (const ChangeOutcome &c : outcome.changes) {
            if (!c.goneName.isEmpty())
                gone << fileNameOf(c.goneName).toString();
            if (!c.written.isEmpty())
                wrote << fileNameOf(c.written).toString();
        }
        names().noteBatch(gone, wrote);
        return outcome;
    }
    void flushCommitted(BatchOutcome &outcome) override { flushDirectories(outcome, *this); }

private:
    // Whether a file can be linked into backup/ (asked once backup/ is there).
    bool backupOnSameFileSystem() const
    {
        std::call_once(m_deviceChecked, [this] {
            const auto backup = fs::deviceOf(backupDirectory());
            m_backupOnSameFileSystem = backup && backup == fs::deviceOf(directory());
        });
        return m_backupOnSameFileSystem;
    }
    mutable std::once_flag m_deviceChecked;
    mutable bool m_backupOnSameFileSystem = false;
};

// Writes the change's staged files now, so the file's buffers can go.
Result<StagedChange> RealDirectory::stage(FileChange change) const
{
    StagedChange s;
    if (!change.backupName.isEmpty()) {
        // Once held, backup/ is a directory whatever its name comes to hold: no need to ask again.
        if (!holdsBackupDirectory()) {
            if (const QString refused = backupDirectoryRefusal(); !refused.isEmpty())
                return Error{refused};
            Result<void> ready = fs::ensureDirectory(backupDirectory());
            if (!ready)
                return ready.error().prefixed(QStringLiteral("backup failed: "));
            holdBackupDirectory();
        }
        const QString backupPath = backupPathOf(change.backupName);
        if (const QString refused = backupPathRefusal(backupPath); !refused.isEmpty())
            return Error{refused};
        // The file's own inode serves as its backup only while it has no other name.
        const bool inodeMayBeBackup = backupOnSameFileSystem() && change.subjectAsRead && !change.subjectHasOtherNames;
        if (holdsCopy(backupPath, change.backupBytes)) {
            s.backupKept = true;
        } else if (inodeMayBeBackup && change.removeAfter == change.subject) {
            s.backupByMove = true;
        } else if (inodeMayBeBackup && change.target == change.subject) {
            // Only a file that is then replaced: a file merely copied stays live under its name.
            s.backupByLink = true;
        } else {
            Result<fs::StagedFile> backup =
                fs::StagedFile::write(backupPath, change.backupBytes, change.backupMode, change.attributes.get(), true);
            if (!backup)
                return backup.error().prefixed(QStringLiteral("backup failed: "));
            s.backup = std::move(*backup);
        }
        change.backupBytes.clear();
    }
    if (!change.target.isEmpty()) {
        Result<fs::StagedFile> target =
            fs::StagedFile::write(change.target, change.bytes, change.mode, change.attributes.get());
        if (!target)
            return target.error(); // the staged backup goes with `s`
        s.target = std::move(*target);
        change.bytes.clear();
    }
    change.madeFrom.transform = {}; // only a dry run reads a target through it
    s.change = std::move(change);
    return s;
}

} // namespace

std::unique_ptr<DirectoryView> realDirectory(const QString &directory)
{
    return std::make_unique<RealDirectory>(directory);
}

} // namespace pm
