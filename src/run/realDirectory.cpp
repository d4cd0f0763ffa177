// SPDX-License-Identifier: GPL-3.0-or-later
// The directory as it is on disk: changes are staged as files beside their targets and committed
// by the batch protocol.

#include "run/commit.h"
#include "run/directoryView.h"
#include "run/fileNames.h"
#include "run/numberedBackup.h"

#include <algorithm>
#include <dirent.h>
#include <mutex>
#include <optional>

namespace pm {

namespace {

class RealDirectory final : public DirectoryView {
public:
    using DirectoryView::DirectoryView;
    // The files the Run replaced or removed are gone once it has ended, blocks and all.
    ~RealDirectory() override { fs::waitForReleases(); }

    // The directory is listed once per Run; what the Run's own batches write, rename and remove
    // is then applied to that listing, so every step sees the directory as the Run left it.
    FoundFiles find(const QList<QStringList> &filterLists) const override
    {
        std::lock_guard guard(m_listingLock);
        if (!m_listing) {
            m_listing = listingOf(directory());
        } else if (m_listingChanged) {
            // Names a batch gave up are gone already (see dropGone); the names it added are sorted in.
            sortListing(*m_listing);
            m_listingChanged = false;
        }
        m_sorted = std::size_t(m_listing->names.size());
        return findFiles(*m_listing, filterLists);
    }
    Result<fs::FileContents> read(const QString &path) const override { return fs::readRegularFile(path); }
    fs::PathKind kind(const QString &path) const override { return fs::pathKind(path); }
    Result<StagedChange> stage(FileChange change) const override;
    void commit(std::vector<StagedChange> batch, RunReport &report) override
    {
        const qsizetype written = report.written.size();
        const qsizetype renamed = report.renamed.size();
        const qsizetype removed = report.removed.size();
        commitBatch(std::move(batch), *this, report);
        std::lock_guard guard(m_listingLock);
        if (!m_listing)
            return;
        const auto gone = [this](const QString &path) { forget(fileNameOf(path)); };
        for (qsizetype i = renamed; i < report.renamed.size(); ++i)
            gone(report.renamed.at(i).from);
        for (qsizetype i = removed; i < report.removed.size(); ++i)
            gone(report.removed.at(i));
        dropGone();
        for (qsizetype i = written; i < report.written.size(); ++i) {
            // A file changed in place is listed already.
            const QStringView name = fileNameOf(report.written.at(i));
            if (const std::optional<std::size_t> at = sortedIndexOf(name)) {
                m_listing->types[*at] = DT_REG;
                continue;
            }
            m_listing->names.reserve(1, NameList::bytesFor(name));
            m_listing->names << name;
            m_listing->types.push_back(DT_REG);
            m_listingChanged = true;
        }
    }

private:
    // Where `name` is among the entries in listing order.
    std::optional<std::size_t> sortedIndexOf(QStringView name) const
    {
        const NameList &names = m_listing->names;
        std::size_t low = 0;
        std::size_t high = m_sorted;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (fileNameLess(names.at(qsizetype(middle)), name))
                low = middle + 1;
            else
                high = middle;
        }
        if (low < m_sorted && names.at(qsizetype(low)) == name)
            return low;
        return std::nullopt;
    }

    // Marks a name of the listing as gone (dropGone then takes it out).
    void forget(QStringView name)
    {
        std::vector<unsigned char> &types = m_listing->types;
        if (const std::optional<std::size_t> at = sortedIndexOf(name)) {
            types[*at] = kGone;
            return;
        }
        const NameList &names = m_listing->names;
        for (std::size_t i = m_sorted; i < types.size(); ++i) {
            if (names.at(qsizetype(i)) == name)
                types[i] = kGone;
        }
    }

    // Takes the entries marked gone out of the listing, so that it holds as many entries as the
    // directory does, not one more for every file a Run converts. Their order is kept.
    void dropGone()
    {
        std::vector<unsigned char> &types = m_listing->types;
        const auto isGone = [](unsigned char type) { return type == kGone; };
        const auto sortedEnd = types.begin() + std::ptrdiff_t(m_sorted);
        const auto goneSorted = std::size_t(std::count_if(types.begin(), sortedEnd, isGone));
        if (goneSorted == 0 && std::none_of(sortedEnd, types.end(), isGone))
            return;
        m_sorted -= goneSorted;
        m_listing->names.keepIf([&types](qsizetype i) { return types[std::size_t(i)] != kGone; });
        types.erase(std::remove_if(types.begin(), types.end(), isGone), types.end());
    }

    static constexpr unsigned char kGone = 0xff; // no d_type has this value
    mutable std::mutex m_listingLock;
    mutable std::optional<DirectoryListing> m_listing;
    mutable std::size_t m_sorted = 0; // the entries before this are in listing order
    mutable bool m_listingChanged = false;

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
        if (holdsCopy(backupPath, change.backupBytes)) {
            s.backupKept = true;
        } else if (backupOnSameFileSystem() && change.subjectAsRead && change.removeAfter == change.subject) {
            s.backupByMove = true;
        } else if (backupOnSameFileSystem() && change.subjectAsRead && change.target == change.subject) {
            // Only a file that is then replaced: a file merely copied stays live under its name.
            s.backupByLink = true;
        } else {
            Result<fs::StagedFile> backup = fs::StagedFile::write(backupPath, change.backupBytes, change.backupMode);
            if (!backup)
                return backup.error().prefixed(QStringLiteral("backup failed: "));
            s.backup = std::move(*backup);
        }
        change.backupBytes.clear();
    }
    if (!change.target.isEmpty()) {
        Result<fs::StagedFile> target = fs::StagedFile::write(change.target, change.bytes, change.mode);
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
