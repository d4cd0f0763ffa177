#pragma once
// The directory as it is on disk: changes are staged as files beside their targets and committed
// by the batch protocol.

#include "run/directoryView.h"

namespace pm {

class RealDirectory final : public DirectoryView {
public:
    using DirectoryView::DirectoryView;

    FoundFiles find(const QList<QStringList> &filterLists) const override;
    Result<fs::FileContents> read(const QString &path) const override;
    fs::PathKind kind(const QString &path) const override;
    // Writes the change's staged files now, so the file's buffers can go.
    Result<StagedChange> stage(FileChange change) const override;
    void commit(std::vector<StagedChange> batch, RunReport &report) override;
};

} // namespace pm
