// SPDX-License-Identifier: GPL-3.0-or-later
// The directory as it is on disk: changes are staged as files beside their targets and committed
// by the batch protocol.

#include "run/commit.h"
#include "run/directoryView.h"
#include "run/fileNames.h"
#include "run/nameRuns.h"
#include "run/numberedBackup.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <optional>

namespace pm {

namespace {

class RealDirectory final : public DirectoryView {
public:
    using DirectoryView::DirectoryView;
    // The files the Run replaced or removed are gone once it has ended, blocks and all.
    ~RealDirectory() override { fs::waitForReleases(); }

    // The directory is listed once per Run. What the Run's own batches write, rename and remove
    // is noted as they put it in place, and merged into that listing when the next step asks for
    // its files, so every step sees the directory as the Run left it. The listing, the changes
    // and the names of the files found are kept as runs set aside on disk (run/nameRuns.h): a
    // step over a hundred thousand files does not hold their names in memory.
    FoundFiles find(const QList<QStringList> &filterLists) const override
    {
        std::lock_guard guard(m_listingLock);
        auto next = std::make_unique<SpillFile>();
        NameRunWriter listing(*next);
        FileFinder finder(filterLists, std::make_shared<SpillFile>());
        if (!m_runs) {
            auto read = std::make_unique<SpillFile>();
            ListedRuns listed = listInRuns(directory(), *read);
            m_error = listed.error;
            mergeRuns(*read, listed.runs, [&](QAnyStringView name, unsigned char type, std::size_t) {
                listing.add(name, type);
                finder.add(name, type);
            });
        } else if (!m_error) {
            // The listing is the first run, the changes of each batch one after it.
            mergeRuns(*m_runsFile, *m_runs, [&](QAnyStringView name, unsigned char byte, std::size_t run) {
                if (run > 0 && byte == kGone)
                    return;
                const unsigned char type = run > 0 ? static_cast<unsigned char>(DT_REG) : byte;
                listing.add(name, type);
                finder.add(name, type);
            });
        }
        m_runs.emplace();
        m_runs->push_back(listing.finish());
        m_runsFile = std::move(next);
        if (m_error)
            return {};
        return finder.take();
    }
    Result<fs::FileContents> read(const QString &path) const override
    {
        return fs::readRegularFile(path, largestFileRead());
    }
    fs::PathKind kind(const QString &path) const override { return fs::pathKind(path); }
    Result<StagedChange> stage(FileChange change) const override;
    BatchOutcome commit(std::vector<StagedChange> batch) override
    {
        BatchOutcome outcome = commitBatch(std::move(batch), *this);
        std::lock_guard guard(m_listingLock);
        if (!m_runs || m_error)
            return outcome; // the first step lists the directory as it is; one it could not list lists nothing
        // The names the batch gave up, then those it wrote: of a name in both, what came last holds.
        NameList names;
        std::vector<unsigned char> changes;
        const auto note = [&](const QString &path, unsigned char change) {
            names << fileNameOf(path);
            changes.push_back(change);
        };
        for (const ChangeOutcome &c : outcome.changes) {
            if (!c.goneName.isEmpty())
                note(c.goneName, kGone);
        }
        for (const ChangeOutcome &c : outcome.changes) {
            if (!c.written.isEmpty())
                note(c.written, kWritten);
        }
        if (!names.isEmpty())
            m_runs->push_back(sortedRun(*m_runsFile, names, changes, KeepOfEqual::Last));
        return outcome;
    }

private:
    // What a batch did to a name.
    static constexpr unsigned char kGone = 0;
    static constexpr unsigned char kWritten = 1;
    mutable std::mutex m_listingLock;
    // The listing and the changes since, none before the directory is first listed.
    mutable std::optional<std::vector<NameRun>> m_runs;
    mutable std::unique_ptr<SpillFile> m_runsFile;
    mutable std::optional<Error> m_error; // why the directory could not be listed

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
