// SPDX-License-Identifier: GPL-3.0-or-later
// A dry run: the directory is read but never written. A committed change goes into the report,
// into the Run's names as a real batch's does (so a later step finds the files as the Run would
// leave them), and into an overlay of the paths it would have written and removed; a path written
// is kept as the file it is derived from and the transforms that would have made it, applied
// again when a later step reads it.

#include "run/directoryView.h"
#include "run/numberedBackup.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace pm {

namespace {

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

class DryRunDirectory final : public DirectoryView {
public:
    explicit DryRunDirectory(const QString &directory)
        : DirectoryView(directory, RunNames::Batches::Pretended)
    {
    }

    Result<fs::FileContents> read(const QString &path) const override;
    fs::PathKind kind(const QString &path) const override;
    // Checks what would refuse the change; writes nothing.
    Result<StagedChange> stage(FileChange change) const override;
    BatchOutcome commit(std::vector<StagedChange> batch) override;

private:
    // A file the dry run would have written: a file on disk and the transforms applied to it in
    // order.
    struct Derived {
        QString origin;
        std::vector<Transform> transforms;
    };
    Derived derivedFrom(const Derivation &derivation) const;

    QHash<QString, Derived> m_written;
    QSet<QString> m_removed;
};

Result<fs::FileContents> DryRunDirectory::read(const QString &path) const
{
    if (const auto it = m_written.constFind(path); it != m_written.cend()) {
        Result<fs::FileContents> c = fs::readRegularFile(it->origin, largestFileRead());
        if (c) {
            for (const Transform &t : it->transforms)
                c->bytes = t(std::move(c->bytes));
        }
        return c;
    }
    if (m_removed.contains(path))
        return Error{QStringLiteral("cannot be opened: No such file or directory")};
    return fs::readRegularFile(path, largestFileRead());
}

fs::PathKind DryRunDirectory::kind(const QString &path) const
{
    if (m_written.contains(path))
        return fs::PathKind::Regular;
    if (m_removed.contains(path) || listedFree(path))
        return fs::PathKind::Missing;
    return fs::pathKind(path);
}

Result<StagedChange> DryRunDirectory::stage(FileChange change) const
{
    bool kept = false;
    if (!change.backupName.isEmpty()) {
        if (const QString refused = backupDirectoryRefusal(); !refused.isEmpty())
            return Error{refused};
        const QString dir = backupDirectory();
        const fs::PathKind dirKind = fs::pathKind(dir);
        const bool dirUsable = dirKind == fs::PathKind::Missing || dirKind == fs::PathKind::Directory;
        const QString backupPath = backupPathOf(change.backupName);
        if (!dirUsable)
            return Error{QStringLiteral("backup failed: ") + dir + QStringLiteral(" exists and is not a directory")};
        if (const QString refused = backupPathRefusal(backupPath); !refused.isEmpty())
            return Error{refused};
        // Without backup/, the Run makes it first.
        if (dirKind == fs::PathKind::Missing) {
            if (const Result<void> writable = platform::mayCreateIn(platform::at(directory())); !writable)
                return writable.error().prefixed(QStringLiteral("backup failed: cannot create ") + dir +
                                                 QStringLiteral(": "));
        }
        kept = holdsCopy(backupPath, change.backupBytes);
    }
    if (!change.target.isEmpty() && change.targetMustBeFree && kind(change.target) != fs::PathKind::Missing)
        return Error{QStringLiteral("name taken: ") + change.target + QStringLiteral(", left unchanged")};
    change.bytes.clear();
    change.backupBytes.clear();
    StagedChange s;
    s.change = std::move(change);
    s.backupKept = kept;
    return s;
}

DryRunDirectory::Derived DryRunDirectory::derivedFrom(const Derivation &derivation) const
{
    Derived d = m_written.value(derivation.source, Derived{derivation.source, {}});
    d.transforms.push_back(derivation.transform);
    return d;
}

BatchOutcome DryRunDirectory::commit(std::vector<StagedChange> batch)
{
    // Every change of a batch was made from the directory as it was before the batch, so its
    // target is derived from that state, not from one a change listed before it leaves.
    std::vector<std::optional<Derived>> derived(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const FileChange &c = batch[i].change;
        if (!c.target.isEmpty() && c.madeFrom.transform)
            derived[i] = derivedFrom(c.madeFrom);
    }
    BatchOutcome outcome;
    outcome.changes.resize(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const FileChange &c = batch[i].change;
        ChangeOutcome &o = outcome.changes[i];
        o.owner = c.owner;
        o.subject = c.subject;
        if (!c.backupName.isEmpty()) {
            o.backup = backupPathOf(c.backupName);
            o.backupMoved = batch[i].backupByMove;
            o.backupKept = batch[i].backupKept;
        }
        if (!c.target.isEmpty()) {
            o.written = c.target;
            m_removed.remove(c.target);
            if (derived[i])
                m_written.insert(c.target, std::move(*derived[i]));
        }
        if (!c.renamedTo.isEmpty())
            o.renamedTo = c.renamedTo;
        if (!c.removeAfter.isEmpty()) {
            o.goneName = c.removeAfter;
            if (c.target.isEmpty() && c.renamedTo.isEmpty())
                o.removed = c.removeAfter;
            m_written.remove(c.removeAfter);
            m_removed.insert(c.removeAfter);
        }
    }
    // The names the batch gives up, then those it writes, as a real batch notes them.
    QStringList gone;
    QStringList wrote;
    for (const ChangeOutcome &o : outcome.changes) {
        if (!o.goneName.isEmpty())
            gone << QString(fileNameOf(o.goneName));
        if (!o.written.isEmpty())
            wrote << QString(fileNameOf(o.written));
    }
    names().noteBatch(gone, wrote);
    return outcome;
}

} // namespace

std::unique_ptr<DirectoryView> dryRunDirectory(const QString &directory)
{
    return std::make_unique<DryRunDirectory>(directory);
}

} // namespace pm
