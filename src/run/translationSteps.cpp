// SPDX-License-Identifier: GPL-3.0-or-later
// The translation steps: HD 300/400 presets into presets of the target family model, and presets
// of the family into HD 300/400 presets. Sources are only ever read.

#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "ops/transforms.h"
#include "run/runSteps.h"
#include "translate/translate.h"
#include "translate/translationAccount.h"

#include <QJsonArray>

namespace pm {

namespace {

// Reads each source and, with `backup`, stages its copy in backup/, then hands it to
// translate(path, contents, result). A source that cannot be read is reported and gives nothing.
template <typename Translate>
void forEachSource(StepContext &ctx, FileList &sources, bool backup, qsizetype outputsPerSource,
                   Translate translate)
{
    ctx.selected(sources);
    const DirectoryTransaction &tx = ctx.transaction;
    ctx.forEachFile(sources, FileKind::Preset, true, [&](const QString &path, FileResult &out) {
        const Result<fs::FileContents> in = tx.read(path);
        if (!in) {
            out.fail(path, in.error().reason);
            return;
        }
        if (!in->complete) {
            out.fail(path, notReadReason(*in, QStringLiteral("left unchanged")));
            return;
        }
        if (backup)
            out.stage(changeOf(path, *in, true));
        translate(path, *in, out);
    }, outputsPerSource + 1);
}

// Writes one translation output. A file already at that path is a user's file: it is copied into
// backup/ before it is replaced, unless it holds the output's bytes already. A file this Run wrote there from another file is not replaced,
// and then none of the source's outputs is written. `bytes` are `transform` applied to the source.
void stageOutput(const DirectoryTransaction &tx, FileResult &out, const QString &source, const QString &outPath,
                 QByteArray bytes, Transform transform, QByteArray note = {})
{
    if (tx.nameTooLong(outPath)) {
        out.fail(outPath, QStringLiteral("name too long for the file system"));
        return;
    }
    if (const std::optional<DirectoryTransaction::Written> written = tx.writtenThisRun(outPath)) {
        out.refuseOutputs(source, alreadyWrittenReason(outPath, written->from, written->conversion));
        return;
    }
    FileChange change;
    change.subject = outPath;
    change.target = outPath;
    change.bytes = std::move(bytes);
    change.madeFrom = {source, std::move(transform)};
    change.outputOf = source;
    change.note = std::move(note);
    const QString notReplacedBy = QStringLiteral(", not replaced by the translation of ") + fileName(source);
    switch (tx.kind(outPath)) {
    case fs::PathKind::Missing:
        change.targetWasFree = true;
        change.journalEntry = journal::createdEntry(fileName(outPath), change.bytes);
        break;
    case fs::PathKind::Regular: {
        const Result<fs::FileContents> read = tx.read(outPath);
        if (!read) {
            out.fail(outPath, read.error().reason + notReplacedBy);
            return;
        }
        const fs::FileContents &existing = *read;
        if (!existing.complete) {
            out.fail(outPath, notReadReason(existing, QStringLiteral("left unchanged")) + notReplacedBy);
            return;
        }
        if (existing.bytes == change.bytes) {
            out.upToDate(outPath); // written by an earlier Run: neither written again nor copied
            return;
        }
        if (existing.readOnly) {
            out.fail(outPath, QStringLiteral("read-only") + notReplacedBy);
            return;
        }
        change.journalEntry = journal::replacedEntry(fileName(outPath), existing.bytes, change.bytes);
        change.backupName = fileName(outPath);
        change.backupBytes = existing.bytes;
        change.backupMode = existing.mode;
        change.mode = existing.mode;
        change.subjectAsRead = existing.stamp;
        change.subjectHasOtherNames = existing.links > 1;
        change.attributes = existing.attributes;
        break;
    }
    case fs::PathKind::Directory:
    case fs::PathKind::Other:
        out.fail(outPath, QStringLiteral("is not a regular file") + notReplacedBy);
        return;
    }
    out.stage(std::move(change));
}

// What the journal keeps of the translation of `source` into `target`: its account, with the
// source and the files it wrote named.
QByteArray accountNote(const QString &source, DeviceVariant target, const translate::TranslationAccount &account)
{
    QJsonObject note = translate::accountJson(account);
    note.insert(QStringLiteral("source"), storedName(fileName(source)));
    note.insert(QStringLiteral("to"), QLatin1String(variantInfo(target).displayName));
    QJsonArray outputs = note.value(QStringLiteral("outputs")).toArray();
    // In words too, as a dry run shows it, so that what reads the journal later says the same.
    QJsonArray text;
    for (const translate::AccountLine &line : account.lines)
        text << translate::lineText(line);
    const QString ext = extension(target, FileKind::Preset);
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const translate::OutputAccount &output = account.outputs[std::size_t(i)];
        const QString file = baseName(source) + output.suffix + ext;
        QJsonObject o = outputs.at(i).toObject();
        o.insert(QStringLiteral("file"), storedName(file));
        outputs.replace(i, o);
        text << storedName(file) + QStringLiteral(": ") + translate::outputText(output);
    }
    note.insert(QStringLiteral("outputs"), outputs);
    note.insert(QStringLiteral("text"), text);
    return journal::accountLine(note);
}

// The translated record finished as a conversion from the HD 500 into the target model would
// finish it: the target's identity and, between input families, the input codes remapped with the
// plan's InputSelection as fallback. Empty for bytes that give no record.
Transform recordFor(DeviceVariant target, const InputSelection &fallback)
{
    return [target, fallback](const QByteArray &compact) {
        std::optional<QByteArray> record = translate::translateToRecord(compact);
        if (!record)
            return QByteArray();
        ops::stampIdentity(*record, FileKind::Preset, target);
        if (const auto table = catalogue::inputMapBetween(InputFamily::Hd500, variantInfo(target).inputFamily))
            ops::remapInputs(*record, FileKind::Preset, *table, fallback);
        return *std::move(record);
    };
}

// Output `index` of the translation into `variant` with `replacements`. The step translates a
// source once for all of its outputs; a dry run reads one output through this.
Transform compactOutput(translate::CompactVariant variant,
                        const std::vector<translate::EffectReplacement> &replacements, std::size_t index)
{
    return [variant, replacements, index](const QByteArray &bytes) {
        std::vector<translate::CompactOutput> all = translate::translateToCompact(bytes, variant, replacements);
        return index < all.size() ? std::move(all[index].bytes) : QByteArray();
    };
}

} // namespace

void translateIntoFamilyStep(StepContext &ctx, DeviceVariant target, DeviceVariant compactModel)
{
    FoundFiles found = ctx.transaction.find(filterList(compactModel));
    const bool backup = ctx.plan.backup.translationSources;
    const Transform toRecord = recordFor(target, ctx.plan.inputs);
    FileList &sources = found[0];

    const DirectoryTransaction &tx = ctx.transaction;
    forEachSource(ctx, sources, backup, 1, [&](const QString &path, const fs::FileContents &in, FileResult &out) {
        if (const QString reason = shortSourceReason(in, compact::kSize, "an HD 300/400 preset"); !reason.isEmpty()) {
            out.fail(path, reason);
            return;
        }
        QByteArray record = toRecord(in.bytes);
        if (record.isEmpty())
            return;
        const QString outPath = tx.pathOf(baseName(path) + extension(target, FileKind::Preset));
        const auto variant =
            compactModel == DeviceVariant::Hd400 ? translate::CompactVariant::Hd400 : translate::CompactVariant::Hd300;
        stageOutput(tx, out, path, outPath, std::move(record), toRecord,
                    accountNote(path, target, translate::accountToRecord(in.bytes, variant)));
    });
    ctx.commit();
}

void translateFromFamilyStep(StepContext &ctx, DeviceVariant source)
{
    const RunPlan &plan = ctx.plan;
    FoundFiles found = ctx.transaction.find(filterList(source));
    const bool backup = plan.backup.translationSources;
    FileList &sources = found[0]; // bundles and setlists found alongside are not translated

    struct Target {
        bool wanted; // the plan asks for this translation
        translate::CompactVariant variant;
        DeviceVariant model;
        const std::vector<translate::EffectReplacement> &replacements;
    };
    const std::array<Target, 2> targets{{
        {plan.translateToHd300, translate::CompactVariant::Hd300, DeviceVariant::Hd300, plan.hd300Replacements},
        {plan.translateToHd400, translate::CompactVariant::Hd400, DeviceVariant::Hd400, plan.hd400Replacements},
    }};
    int passes = 0;
    for (const Target &t : targets)
        passes += t.wanted ? 1 : 0;
    if (passes == 0 && !backup)
        return; // nothing to copy, nothing to translate

    const DirectoryTransaction &tx = ctx.transaction;
    // Each pass writes one output per combination of the source's amps (a dozen at most).
    forEachSource(ctx, sources, backup, 12 * passes, [&](const QString &path, const fs::FileContents &in,
                                                         FileResult &out) {
        if (passes == 0)
            return;
        if (const QString reason = shortSourceReason(in, layout::kRecordSize, "a preset file"); !reason.isEmpty()) {
            out.fail(path, reason);
            return;
        }
        for (const Target &t : targets) {
            if (!t.wanted)
                continue;
            const std::vector<translate::CompactOutput> outputs =
                translate::translateToCompact(in.bytes, t.variant, t.replacements);
            const QString ext = extension(t.model, FileKind::Preset);
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                const QString outPath = tx.pathOf(baseName(path) + outputs[i].suffix + ext);
                // The account goes with the first output, which every other one comes with.
                QByteArray note = i == 0 ? accountNote(path, t.model,
                                                       translate::accountToCompact(in.bytes, t.variant, t.replacements))
                                         : QByteArray();
                stageOutput(tx, out, path, outPath, outputs[i].bytes, compactOutput(t.variant, t.replacements, i),
                            std::move(note));
            }
        }
    });
    ctx.commit();
}

} // namespace pm
