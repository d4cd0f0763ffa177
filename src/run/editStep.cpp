// SPDX-License-Identifier: GPL-3.0-or-later
// The edit pass over the target model's own presets, bundles and setlists. The steps the window runs one
// after the other over the files (stamp the target's identity, write amp/cab/mic and inputs, switch
// amps and pre-amps) are applied to each file in memory, in that order, before its one write.

#include "formats/familyLayout.h"
#include "ops/transforms.h"
#include "run/runSteps.h"

namespace pm {

namespace {

void editFile(const DirectoryTransaction &tx, FileResult &out, const QString &path, FileKind kind, bool modify,
              bool backup, const Transform &transform)
{
    const Result<fs::FileContents> read = tx.read(path);
    if (!read) {
        out.fail(path, read.error().reason);
        return;
    }
    const fs::FileContents &in = *read;
    if (!in.complete || in.bytes.size() > layout::fileSize(kind)) {
        // Larger than its kind: not one of them, so neither changed nor copied.
        out.fail(path, unchangeableReason(in, kind));
        return;
    }
    FileChange change = changeOf(path, in, backup);
    if (modify) {
        QByteArray edited;
        if (const QString reason = unchangeableReason(in, kind); !reason.isEmpty()) {
            out.fail(path, reason);
        } else if (edited = transform(in.bytes); edited == in.bytes) {
            // The file holds these values already: it is left as it is, without a copy.
            out.upToDate(path);
            return;
        } else {
            change.target = path;
            change.journalEntry =
                journal::changedEntry(journal::Action::ChangedInPlace, fileName(path), fileName(path), in.bytes, edited);
            change.bytes = std::move(edited);
            change.madeFrom = {path, transform};
            change.mode = in.mode;
        }
    }
    if (!change.backupName.isEmpty() || !change.target.isEmpty())
        out.stage(std::move(change));
}

} // namespace

void editStep(StepContext &ctx, DeviceVariant target)
{
    FoundFiles found = ctx.transaction.find(filterList(target));
    // The plan may copy a kind the pass leaves alone; it is copied all the same.
    const KindSet &backupKinds = ctx.plan.backup.edited;
    const EditValues edit = ctx.plan.edit;
    const AmpDirection direction = ctx.plan.ampDirection;
    for (FileKind kind : kAllKinds) {
        const auto pos = static_cast<std::size_t>(kind);
        const bool modify = ctx.plan.editKinds[pos];
        if (!modify && !backupKinds[pos])
            continue;
        const Transform transform = [kind, target, edit, direction](QByteArray bytes) {
            ops::stampIdentity(bytes, kind, target); // own files are stamped before they are edited
            ops::applyEdits(bytes, kind, edit);
            if (direction != AmpDirection::None)
                ops::switchAmps(bytes, kind, direction);
            return bytes;
        };
        if (modify)
            ctx.selected(found[pos]);
        const bool backup = backupKinds[pos];
        ctx.forEachFile(found[pos], kind, modify, [&](const QString &path, FileResult &out) {
            editFile(ctx.transaction, out, path, kind, modify, backup, transform);
        });
    }
    ctx.commit();
}

} // namespace pm
