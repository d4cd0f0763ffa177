#include "run/directoryTransaction.h"

#include <QFileInfo>

namespace pm {

DirectoryTransaction::DirectoryTransaction(const QString &directory, bool dryRun, RunReport &report)
    : m_view(dryRun ? dryRunDirectory(directory) : realDirectory(directory)), m_report(report)
{
}

Result<StagedChange> DirectoryTransaction::stage(FileChange change) const
{
    // Within one Run backup/NAME is written once: the first copy holds the oldest contents, the
    // user's own file, and a later step must not replace it with a file this Run wrote.
    if (!change.backupName.isEmpty() && m_backupNames.contains(change.backupName)) {
        change.backupName.clear();
        change.backupBytes.clear();
    }
    return m_view->stage(std::move(change));
}

void DirectoryTransaction::commit()
{
    const qsizetype written = m_report.written.size();
    const qsizetype backedUp = m_report.backedUp.size();
    m_view->commit(m_batch.take(), m_report);
    for (qsizetype i = written; i < m_report.written.size(); ++i)
        m_written.insert(m_report.written.at(i));
    for (qsizetype i = backedUp; i < m_report.backedUp.size(); ++i)
        m_backupNames.insert(QFileInfo(m_report.backedUp.at(i)).fileName());
}

} // namespace pm
