#include "run/realDirectory.h"

#include "run/commit.h"

namespace pm {

FoundFiles RealDirectory::find(const QList<QStringList> &filterLists) const
{
    return findFiles(directory(), filterLists);
}

Result<fs::FileContents> RealDirectory::read(const QString &path) const
{
    return fs::readRegularFile(path);
}

fs::PathKind RealDirectory::kind(const QString &path) const
{
    return fs::pathKind(path);
}

Result<StagedChange> RealDirectory::stage(FileChange change) const
{
    StagedChange s;
    if (!change.backupName.isEmpty()) {
        Result<void> ready = fs::ensureDirectory(backupDirectory());
        if (!ready)
            return ready.error().prefixed(QStringLiteral("backup failed: "));
        Result<fs::StagedFile> backup =
            fs::StagedFile::write(backupPathOf(change.backupName), change.backupBytes, change.backupMode);
        if (!backup)
            return backup.error().prefixed(QStringLiteral("backup failed: "));
        s.backup = std::move(*backup);
        change.backupBytes.clear();
    }
    if (!change.target.isEmpty()) {
        Result<fs::StagedFile> target = fs::StagedFile::write(change.target, change.bytes, change.mode);
        if (!target)
            return target.error(); // the staged backup goes with `s`
        s.target = std::move(*target);
        change.bytes.clear();
    }
    change.madeFrom = {}; // only a dry run reads a target through it
    s.change = std::move(change);
    return s;
}

void RealDirectory::commit(std::vector<StagedChange> batch, RunReport &report)
{
    commitBatch(std::move(batch), *this, report);
}

} // namespace pm
