// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion of one source model's files into the target model: stamp the target's identity,
// remap the input codes between input families, and give the file the target's extension. Each file is
// read once and written once, under its new name, before the old name goes.

#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "ops/transforms.h"
#include "run/runSteps.h"

namespace pm {

namespace {

void convertFile(const DirectoryTransaction &tx, FileResult &out, const QString &path, FileKind kind,
                 DeviceVariant target, const Transform &transform, bool backup)
{
    Result<fs::FileContents> read = tx.read(path);
    if (!read) {
        out.fail(path, read.error().reason);
        return;
    }
    fs::FileContents &in = *read;
    if (!in.complete || in.bytes.size() > layout::fileSize(kind)) {
        // Larger than its kind: not one of them, so neither converted nor copied.
        out.fail(path, unchangeableReason(in, kind));
        return;
    }
    FileChange change = changeOf(path, in, backup);
    auto backupOnly = [&] {
        if (backup) {
            change.renamedTo.clear();
            change.removeAfter.clear();
            change.target.clear();
            out.stage(std::move(change));
        }
    };

    if (const QString reason = unchangeableReason(in, kind); !reason.isEmpty()) {
        out.fail(path, reason);
        backupOnly();
        return;
    }
    const QByteArray converted = transform(in.bytes);
    const QString newPath = tx.pathOf(baseName(path) + extension(target, kind));
    if (tx.nameTooLong(newPath)) {
        out.fail(path, QStringLiteral("name too long for the file system: ") + fileName(newPath) +
                           QStringLiteral(", left unchanged"));
        backupOnly();
        return;
    }
    if (tx.writtenThisRun(newPath)) {
        // Another file of this Run took the name first (an earlier batch, or another source model).
        out.fail(path, QStringLiteral("name taken: ") + newPath + QStringLiteral(", left unchanged"));
        backupOnly();
        return;
    }
    change.renamedTo = newPath;
    change.removeAfter = path;
    change.journalEntry = journal::changedEntry(journal::Action::ConvertedAndRenamed, fileName(path),
                                                fileName(newPath), in.bytes, converted);

    switch (tx.kind(newPath)) {
    case fs::PathKind::Missing:
        change.target = newPath;
        change.bytes = converted;
        change.mode = in.mode;
        change.madeFrom = {path, transform};
        change.targetMustBeFree = true;
        break;
    case fs::PathKind::Regular:
        // An earlier Run that was interrupted between writing the new name and removing the old
        // one left exactly these bytes there: finishing the job is removing the old name.
        if (const Result<fs::FileContents> existing = tx.read(newPath);
            existing && existing->complete && existing->bytes == converted) {
            // The new name was there before this Run: it only removes the old one, and undo puts
            // that back beside it.
            change.journalEntry = journal::removedEntry(fileName(path), in.bytes);
            break;
        }
        [[fallthrough]];
    case fs::PathKind::Directory:
    case fs::PathKind::Other:
        out.fail(path, QStringLiteral("name taken: ") + newPath + QStringLiteral(", left unchanged"));
        backupOnly();
        return;
    }
    out.stage(std::move(change));
}

} // namespace

void convertStep(StepContext &ctx, DeviceVariant target, const Conversion &conversion)
{
    const DeviceVariant source = conversion.source;
    const KindSet &group = conversion.kinds;
    FoundFiles found = ctx.transaction.find(filterList(source));
    const KindSet &backupKinds = ctx.plan.backup.converted;

    const auto table = catalogue::inputMapBetween(variantInfo(source).inputFamily, variantInfo(target).inputFamily);
    const InputSelection fallback = ctx.plan.inputs;
    for (FileKind kind : kAllKinds) {
        const auto pos = static_cast<std::size_t>(kind);
        if (!group[pos])
            continue; // kinds the plan does not convert are left untouched
        const Transform transform = [kind, target, table, fallback](QByteArray bytes) {
            ops::stampIdentity(bytes, kind, target);
            if (table)
                ops::remapInputs(bytes, kind, *table, fallback);
            return bytes;
        };
        ctx.selected(found[pos]);
        const bool backup = backupKinds[pos];
        ctx.forEachFile(found[pos], kind, true, [&](const QString &path, FileResult &out) {
            convertFile(ctx.transaction, out, path, kind, target, transform, backup);
        });
    }
    ctx.commit();
}

} // namespace pm
