#pragma once
// A dry run: the directory is read but never written. A committed change goes into the report and
// into an overlay of the names it would have written and removed; a name written is kept as the
// file it is derived from and the transforms that would have made it, applied again when a later
// step reads it.

#include "run/directoryView.h"

#include <QHash>
#include <QSet>

namespace pm {

class DryRunDirectory final : public DirectoryView {
public:
    using DirectoryView::DirectoryView;

    FoundFiles find(const QList<QStringList> &filterLists) const override;
    Result<fs::FileContents> read(const QString &path) const override;
    fs::PathKind kind(const QString &path) const override;
    // Checks what would refuse the change; writes nothing.
    Result<StagedChange> stage(FileChange change) const override;
    void commit(std::vector<StagedChange> batch, RunReport &report) override;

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

} // namespace pm
