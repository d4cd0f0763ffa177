// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/plannedChange.h"

#include "describe/diffText.h"
#include "describe/fileRead.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "fs/fileNames.h"
#include "model/catalogue.h"
#include "ops/transforms.h"
#include "translate/translationAccount.h"

#include <QFileInfo>

namespace pm::describe {

namespace {

// Cuts at the first dot, not the last: "Lead.old.x" gives "Lead", and a name without a dot comes
// back whole. Both callers append an extension afterwards.
QString baseNameOf(const QString &fileName)
{
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

// The account of one translation in a line: how many files, then what is not kept.
QString accountLine(const translate::TranslationAccount &a, const QString &target)
{
    QStringList parts;
    if (!a.outputs.empty())
        parts << QStringLiteral("into the %1: %2 %3")
                     .arg(target)
                     .arg(a.outputs.size())
                     .arg(a.outputs.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    else
        parts << QStringLiteral("into the %1").arg(target);
    for (const translate::AccountLine &l : a.lines) {
        // What is kept is left out of the one-line summary; `addAccount` still lists it among the
        // details.
        if (l.fate != translate::Fate::Kept)
            parts << translate::lineText(l);
    }
    return parts.join(QStringLiteral("; "));
}

// Appends to `tone` instead of replacing it, so a source translated for both the HD 300 and the HD
// 400 collects two accounts: the summaries joined by "; ", the details one after the other, each
// under its own heading.
void addAccount(FileTone &tone, const translate::TranslationAccount &a, DeviceVariant model, const QString &source)
{
    const QString target = QLatin1String(variantInfo(model).displayName);
    tone.summary += (tone.summary.isEmpty() ? QString() : QStringLiteral("; ")) + accountLine(a, target);
    tone.details << QStringLiteral("Into the %1:").arg(target);
    for (const translate::AccountLine &l : a.lines)
        tone.details << QStringLiteral("  ") + translate::lineText(l);
    const QString ext = extension(model, FileKind::Preset);
    for (const translate::OutputAccount &o : a.outputs)
        tone.details << QStringLiteral("  %1: %2").arg(baseNameOf(source) + o.suffix + ext, translate::outputText(o));
}

} // namespace

std::optional<PlannedFile> plannedFile(const RunPlan &plan, const QString &fileName, const QByteArray &bytes)
{
    const std::optional<ExtensionMatch> m = matchExtension(fileName);
    // Longer files pass, shorter ones do not: `bytes` must hold at least the full size of its kind
    // before the transforms below are applied to it.
    if (!m || !isFamily(m->variant) || !plan.target || bytes.size() < layout::fileSize(m->kind))
        return std::nullopt;
    const DeviceVariant target = *plan.target;
    const auto kind = static_cast<std::size_t>(m->kind);
    PlannedFile out{fileName, bytes};
    bool changed = false;
    // A file of another model needs a conversion for its kind. Without one the function returns
    // here, so the edit pass does not touch it either, even if the plan edits that kind.
    if (m->variant != target) {
        // The conversion of this model's files of this kind, as its step makes it.
        const auto conversion =
            std::find_if(plan.conversions.begin(), plan.conversions.end(),
                         [&](const Conversion &c) { return c.source == m->variant && c.kinds[kind]; });
        if (conversion == plan.conversions.end())
            return std::nullopt;
        ops::stampIdentity(out.bytes, m->kind, target);
        // When the catalogue has no table between the two input families, the input codes stay as
        // they are.
        if (const auto table =
                catalogue::inputMapBetween(variantInfo(m->variant).inputFamily, variantInfo(target).inputFamily))
            ops::remapInputs(out.bytes, m->kind, *table, plan.inputs);
        out.name = baseNameOf(fileName) + extension(target, m->kind);
        changed = true;
    }
    // The edit pass then finds it among the target's own files.
    if (plan.editKinds[kind]) {
        // A file that was the target's from the start gets its identity stamped here too, so its
        // identification bytes can change through the edit pass alone. For a converted file this
        // repeats the stamp above with the same target.
        ops::stampIdentity(out.bytes, m->kind, target);
        ops::applyEdits(out.bytes, m->kind, plan.edit);
        if (plan.ampDirection != AmpDirection::None)
            ops::switchAmps(out.bytes, m->kind, plan.ampDirection);
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    return out;
}

FileTone plannedTone(const RunPlan &plan, const QString &path)
{
    FileTone tone;
    const QString name = QFileInfo(path).fileName();
    const std::optional<ExtensionMatch> m = matchExtension(name);
    if (!m)
        return tone;
    const bool family = isFamily(m->variant);
    // `plan.target` is part of the condition because the account below dereferences it.
    const bool translatesFrom = m->kind == FileKind::Preset && !family && plan.translateFromCompact && plan.target;
    // The translation is tested before `plannedFile` is tried, so a file that is a translation
    // source shows its account, not a conversion or edit of the same file.
    const bool translatesTo = m->kind == FileKind::Preset && family && m->variant != DeviceVariant::ProX &&
                              (plan.translateToHd300 || plan.translateToHd400);
    if (!QFileInfo::exists(path))
        return tone; // written by an earlier step of the Run: its change is that step's file's
    FileRead read = readWholeFile(path);
    if (!read.ok) {
        tone.summary = QStringLiteral("cannot be read: ") + read.error;
        return tone;
    }
    if (translatesFrom) {
        const auto variant =
            m->variant == DeviceVariant::Hd400 ? translate::CompactVariant::Hd400 : translate::CompactVariant::Hd300;
        addAccount(tone, translate::accountToRecord(read.bytes, variant), *plan.target, name);
        return tone;
    }
    if (translatesTo) {
        // Both targets may be set; the HD 300 account then comes first and the HD 400 one is added
        // behind it.
        if (plan.translateToHd300)
            addAccount(
                tone, translate::accountToCompact(read.bytes, translate::CompactVariant::Hd300, plan.hd300Replacements),
                DeviceVariant::Hd300, name);
        if (plan.translateToHd400)
            addAccount(
                tone, translate::accountToCompact(read.bytes, translate::CompactVariant::Hd400, plan.hd400Replacements),
                DeviceVariant::Hd400, name);
        return tone;
    }
    const std::optional<PlannedFile> after = plannedFile(plan, name, read.bytes);
    if (!after) {
        tone.summary = QStringLiteral("no change");
        return tone;
    }
    // `diffFiles` takes model and kind from the extension, so the new name must go with the new
    // bytes: a converted file then shows its change of model as a field of the diff.
    const FileDiff d = diffFiles(DiffSide{name, read.bytes, {}}, DiffSide{after->name, after->bytes, {}});
    if (!d.problem.isEmpty())
        return tone;
    tone.summary = toneLine(d, shownName);
    tone.details = diffLines(d, DiffDetail{}, shownName);
    return tone;
}

} // namespace pm::describe
