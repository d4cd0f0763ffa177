// The translation steps: HD 300/400 presets into presets of a family tab's model, and presets of
// the family into HD 300/400 presets on the HD 300 / 400 tab. Sources are only ever read.

#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "ops/transforms.h"
#include "run/runSteps.h"
#include "translate/translate.h"

namespace pm {

namespace {

// Reads a translation source and, with `backup`, stages its copy in backup/. A source that cannot
// be read is reported and gives nothing.
std::optional<fs::FileContents> readSource(const Workspace &ws, FileResult &out, const QString &path, bool backup)
{
    fs::FileContents in = ws.read(path);
    if (!in.ok) {
        out.fail(path, in.error);
        return std::nullopt;
    }
    if (backup)
        out.stage(changeOf(path, in, true));
    return in;
}

// Writes one translation output. A file already at that path is a user's file: it is copied into
// backup/ before it is replaced, unless this Run wrote it itself (then it is replaced as it is).
void stageOutput(const Workspace &ws, FileResult &out, const QString &source, const QString &outPath, QByteArray bytes,
                 ContentSource dryContents)
{
    FileChange change;
    change.subject = outPath;
    change.target = outPath;
    change.bytes = std::move(bytes);
    change.dryContents = std::move(dryContents);
    switch (ws.kind(outPath)) {
    case fs::PathKind::Missing:
        change.targetWasFree = !ws.wroteThisRun(outPath);
        break;
    case fs::PathKind::Regular:
        if (!ws.wroteThisRun(outPath)) {
            const fs::FileContents existing = ws.read(outPath);
            if (!existing.ok) {
                out.fail(outPath, existing.error + QStringLiteral(", not replaced by the translation of ") + fileName(source));
                return;
            }
            if (existing.readOnly) {
                out.fail(outPath, QStringLiteral("read-only, not replaced by the translation of ") + fileName(source));
                return;
            }
            change.backupName = fileName(outPath);
            change.backupBytes = existing.bytes;
            change.backupMode = existing.mode;
            change.mode = existing.mode;
            change.subjectAsRead = existing.stamp;
        }
        break;
    case fs::PathKind::Directory:
    case fs::PathKind::Other:
        out.fail(outPath, QStringLiteral("is not a regular file, not replaced by the translation of ") + fileName(source));
        return;
    }
    out.stage(std::move(change));
}

// The translated record finished as a conversion from the HD 500 into the tab's model would
// finish it: the tab's identity and, between input families, the input codes remapped with the
// tab's InputSelection as fallback.
std::optional<QByteArray> recordFor(QByteArrayView compact, DeviceVariant target, const InputSelection &fallback)
{
    std::optional<QByteArray> record = translate::translateToRecord(compact);
    if (!record)
        return std::nullopt;
    ops::stampIdentity(*record, FileKind::Preset, target);
    if (const auto table = catalogue::inputMapBetween(InputFamily::Hd500, variantInfo(target).inputFamily))
        ops::remapInputs(*record, FileKind::Preset, *table, fallback);
    return record;
}

} // namespace

void translateIntoFamilyStep(StepContext &ctx, DeviceVariant target, DeviceVariant compactModel)
{
    const FoundFiles found = ctx.ws.find(filterList(compactModel));
    const bool backup = ctx.plan.backup.translationSources;
    const InputSelection fallback = ctx.plan.inputs;
    const QStringList &sources = found[0];

    ctx.selected(sources.size());
    const Workspace &ws = ctx.ws;
    ctx.forEachFile(sources, FileKind::Preset, true, [&](const QString &path, FileResult &out) {
        const std::optional<fs::FileContents> read = readSource(ws, out, path, backup);
        if (!read)
            return;
        const fs::FileContents &in = *read;
        if (const QString reason = shortSourceReason(in, compact::kSize, "an HD 300/400 preset"); !reason.isEmpty()) {
            out.fail(path, reason);
            return;
        }
        std::optional<QByteArray> record = recordFor(in.bytes, target, fallback);
        if (!record)
            return;
        const QString outPath = ws.pathOf(baseName(path) + extension(target, FileKind::Preset));
        stageOutput(ws, out, path, outPath, std::move(*record), [source = ws.sourceOf(path), target, fallback] {
            fs::FileContents c = source();
            if (c.ok)
                c.bytes = recordFor(c.bytes, target, fallback).value_or(QByteArray());
            return c;
        });
    });
    ctx.report.convertedCount += int(sources.size()); // the number of listed sources
    ctx.commit();
}

void translateFromFamilyStep(StepContext &ctx, DeviceVariant source)
{
    const RunPlan &plan = ctx.plan;
    const FoundFiles found = ctx.ws.find(filterList(source));
    const bool backup = plan.backup.translationSources;
    const QStringList &sources = found[0]; // bundles and setlists found alongside are not translated

    struct Target {
        bool ticked;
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
        passes += t.ticked ? 1 : 0;
    if (passes == 0 && !backup)
        return; // nothing to copy, nothing to translate

    ctx.selected(sources.size());
    const Workspace &ws = ctx.ws;
    ctx.forEachFile(sources, FileKind::Preset, true, [&](const QString &path, FileResult &out) {
        const std::optional<fs::FileContents> read = readSource(ws, out, path, backup);
        if (!read)
            return;
        const fs::FileContents &in = *read;
        if (passes == 0)
            return;
        if (const QString reason = shortSourceReason(in, layout::kRecordSize, "a preset file"); !reason.isEmpty()) {
            out.fail(path, reason);
            return;
        }
        for (const Target &t : targets) {
            if (!t.ticked)
                continue;
            const std::vector<translate::CompactOutput> outputs =
                translate::translateToCompact(in.bytes, t.variant, t.replacements);
            const QString ext = extension(t.model, FileKind::Preset);
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                const QString outPath = ws.pathOf(baseName(path) + outputs[i].suffix + ext);
                stageOutput(ws, out, path, outPath, outputs[i].bytes,
                            [src = ws.sourceOf(path), variant = t.variant, replacements = t.replacements, i] {
                    fs::FileContents c = src();
                    if (c.ok) {
                        const auto all = translate::translateToCompact(c.bytes, variant, replacements);
                        c.bytes = i < all.size() ? all[i].bytes : QByteArray();
                    }
                    return c;
                });
            }
        }
    });
    ctx.report.convertedCount += int(sources.size()) * passes;
    ctx.commit();
}

} // namespace pm
