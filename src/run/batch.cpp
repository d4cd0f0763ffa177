// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/batch.h"

#include <QFileInfo>

#include <algorithm>

namespace pm {

void FileResult::fail(const QString &path, const QString &reason)
{
    m_entries.emplace_back(Failure{path, reason, m_owner});
}

void FileResult::stage(FileChange change)
{
    const QString subject = change.subject;
    // A backup made by link or by move writes nothing: only a copy counts with the new bytes.
    const qsizetype bytes = change.bytes.size();
    const qsizetype backupBytes = change.backupBytes.size();
    if (change.owner.isEmpty())
        change.owner = m_owner;
    Result<StagedChange> staged = m_stager->stage(std::move(change));
    if (staged) {
        m_stagedBytes += bytes + (staged->backup.isPending() ? backupBytes : 0);
        m_entries.emplace_back(std::move(*staged));
    } else {
        m_entries.emplace_back(Failure{subject, staged.error().reason, m_owner});
    }
}

std::vector<const StagedChange *> FileResult::staged() const
{
    std::vector<const StagedChange *> out;
    for (const auto &entry : m_entries) {
        if (const auto *s = std::get_if<StagedChange>(&entry))
            out.push_back(s);
    }
    return out;
}

std::size_t costOf(const StagedChange &s)
{
    const FileChange &c = s.change;
    const bool light = (c.targetWasFree || c.targetMustBeFree) && c.removeAfter.isEmpty() && c.backupName.isEmpty() &&
                       !s.backup.isPending() && c.bytes.size() <= kLightChangeBytes;
    return light ? 1 : 2;
}

std::size_t FileResult::stagedCost() const
{
    std::size_t cost = 0;
    for (const auto &entry : m_entries) {
        if (const auto *s = std::get_if<StagedChange>(&entry))
            cost += costOf(*s);
    }
    return cost;
}

std::size_t FileResult::stagedChanges() const
{
    return std::size_t(std::count_if(m_entries.begin(), m_entries.end(), [](const auto &e) {
        return std::holds_alternative<StagedChange>(e);
    }));
}

void FileResult::refuseOutputs(const QString &source, const QString &reason)
{
    fail(source, reason);
    m_outputsRefused = true;
}

QString alreadyWrittenReason(const QString &output, const QString &writtenFrom, bool conversion)
{
    return QFileInfo(output).fileName() +
           (conversion ? QStringLiteral(" is already the conversion of ")
                       : QStringLiteral(" is already the translation of ")) +
           QFileInfo(writtenFrom).fileName() + QStringLiteral(", not written");
}

void Batch::refuseTakenOutputs(FileResult &result)
{
    for (const auto &entry : result.m_entries) {
        const StagedChange *s = std::get_if<StagedChange>(&entry);
        if (!s || s->change.outputOf.isEmpty())
            continue;
        const auto it = m_pendingTargets.constFind(s->change.target);
        if (it == m_pendingTargets.cend())
            continue;
        const FileChange &earlier = m_changes[*it].change;
        if (earlier.outputOf == s->change.outputOf)
            continue;
        m_failures << Failure{s->change.outputOf, alreadyWrittenReason(s->change.target, earlier.outputOf, false),
                              result.m_owner};
        result.m_outputsRefused = true;
        return;
    }
    // An output that holds these bytes already is still one another source of the batch writes.
    for (const QString &path : std::as_const(result.m_upToDate)) {
        const auto it = m_pendingTargets.constFind(path);
        if (it == m_pendingTargets.cend() || m_changes[*it].change.outputOf.isEmpty())
            continue;
        m_failures << Failure{result.m_owner, alreadyWrittenReason(path, m_changes[*it].change.outputOf, false),
                              result.m_owner};
        result.m_outputsRefused = true;
        return;
    }
}

void Batch::add(FileResult &&result)
{
    if (!result.m_outputsRefused)
        refuseTakenOutputs(result);
    // A source whose outputs are refused is not translated: its outputs are not up to date either.
    if (!result.m_outputsRefused) {
        for (const QString &path : std::as_const(result.m_upToDate))
            m_upToDate << UpToDate{path, result.m_owner};
    }
    result.m_upToDate.clear();
    for (auto &entry : result.m_entries) {
        if (Failure *f = std::get_if<Failure>(&entry)) {
            m_failures << *f;
            continue;
        }
        StagedChange &s = std::get<StagedChange>(entry);
        FileChange &c = s.change;
        if (result.m_outputsRefused && !c.outputOf.isEmpty())
            continue; // dropped with its staged files
        if (!c.target.isEmpty() && c.targetMustBeFree) {
            // Two files of one batch that would take the same new name: the first one listed
            // gets it.
            if (m_claimed.contains(c.target)) {
                const QString reason = QStringLiteral("name taken: ") + c.target + QStringLiteral(", left unchanged");
                m_failures << Failure{c.subject, reason, c.owner};
                continue;
            }
            m_claimed.insert(c.target);
        } else if (!c.target.isEmpty()) {
            // Outputs another source writes are refused above; for any other path a later change
            // of the batch replaces what an earlier one would write there (the renames run side by
            // side, so the earlier write is dropped here, in list order).
            if (const auto it = m_pendingTargets.constFind(c.target); it != m_pendingTargets.cend()) {
                StagedChange &earlier = m_changes[*it];
                earlier.target = {};
                earlier.change.target.clear();
            }
            m_pendingTargets.insert(c.target, m_changes.size());
        }
        // One copy per file and batch, however many changes ask for it: the latest change keeps
        // it, so a file is never replaced without the copy that protects it.
        if (!c.backupName.isEmpty()) {
            if (const auto it = m_pendingBackups.constFind(c.backupName); it != m_pendingBackups.cend()) {
                StagedChange &earlier = m_changes[*it];
                earlier.backup = {};
                earlier.backupKept = false;
                earlier.change.backupName.clear();
            }
            m_pendingBackups.insert(c.backupName, m_changes.size());
        }
        m_cost += costOf(s);
        m_changes.push_back(std::move(s));
    }
    m_stagedBytes += result.m_stagedBytes;
    result.m_entries.clear();
}

Batch::Taken Batch::take()
{
    m_claimed.clear();
    m_pendingTargets.clear();
    m_pendingBackups.clear();
    m_stagedBytes = 0;
    m_cost = 0;
    return Taken{std::exchange(m_changes, {}), std::exchange(m_failures, {}), std::exchange(m_upToDate, {})};
}

} // namespace pm
