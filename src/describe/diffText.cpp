// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/diffText.h"

namespace pm::describe {

namespace {

// Puts a computed FileDiff into words, either as indented lines (diffLines) or as one line
// (toneLine). Both start with the file's own fields and take the tone changes from toneSummary;
// diffLines then goes down through presets, blocks and parameters as far as DiffDetail asks. Text
// out of the file passes through the caller's ShownName before it joins a line.
const QString kArrow = QStringLiteral(" \u2192 ");

QString rangeText(const ByteRange &r)
{
    // The end is inclusive: offset 16 with length 4 gives "16-19", and with length 1 just "16".
    return r.length == 1 ? QString::number(r.offset)
                         : QStringLiteral("%1-%2").arg(r.offset).arg(r.offset + r.length - 1);
}

void fieldLines(QStringList &lines, const QList<FieldChange> &fields, const ShownName &shown, const QString &indent)
{
    for (const FieldChange &f : fields)
        lines << indent + f.field + QStringLiteral(": ") + shown(f.before) + kArrow + shown(f.after);
}

void otherBytesLine(QStringList &lines, const QList<ByteRange> &ranges, const DiffDetail &detail, const QString &indent,
                    const char *where)
{
    // The count is the sum over all ranges, so no ranges means no line at all.
    const qsizetype n = byteCount(ranges);
    if (n == 0)
        return;
    QString line = indent + QString::number(n) +
                   (n == 1 ? QStringLiteral(" other byte differs") : QStringLiteral(" other bytes differ"));
    // The offsets are optional detail; `where` says what they count within, the file or a single
    // record.
    if (detail.bytes) {
        QStringList at;
        for (const ByteRange &r : ranges)
            at << rangeText(r);
        line += QStringLiteral(" (%1 offsets %2)").arg(QLatin1String(where), at.join(QStringLiteral(", ")));
    }
    lines << line;
}

bool onePreset(const FileDiff &d)
{
    return d.kind == QLatin1String("preset") || d.kind == QLatin1String("HD 300/400 preset");
}

} // namespace

QString slotText(const FileDiff &d, const PresetDiff &p)
{
    if (d.kind == QLatin1String("bundle"))
        return QStringLiteral("set %1, preset %2").arg(p.setlist).arg(p.preset);
    if (d.kind == QLatin1String("setlist"))
        return QStringLiteral("preset %1").arg(p.preset);
    return QStringLiteral("preset");
}

QStringList diffLines(const FileDiff &d, const DiffDetail &detail, const ShownName &shown, const QString &indent)
{
    QStringList lines;
    fieldLines(lines, d.fields, shown, indent);
    otherBytesLine(lines, d.otherBytes, detail, indent, "file");
    const QString inner = indent + QStringLiteral("  ");
    // Across many presets, each change once with the number of presets it is in, then preset by
    // preset.
    if (d.presets.size() > 1) {
        // Left out for a single differing preset, whose own lines below already tell the changes.
        for (const ToneChange &c : toneSummary(d))
            lines << indent + shown(toneChangeText(c));
    }
    for (const PresetDiff &p : d.presets) {
        QString head = indent + slotText(d, p) + QStringLiteral(" \"") + shown(p.nameBefore) + QLatin1Char('"');
        // The second name appears only on a rename, as in: preset 3 "Lead" → "Solo":
        if (p.nameAfter != p.nameBefore)
            head += kArrow + QLatin1Char('"') + shown(p.nameAfter) + QLatin1Char('"');
        lines << head + QLatin1Char(':');
        fieldLines(lines, p.fields, shown, inner);
        for (const BlockChange &b : p.blocks) {
            const qsizetype n = b.parameters.size();
            // One arg call with four strings fills the markers in a single pass, so a model name
            // that happens to hold "%3" is not taken for a marker.
            lines << inner +
                         QStringLiteral("%1 (%2): %3 %4")
                             .arg(b.block, shown(b.model), QString::number(n),
                                  n == 1 ? QStringLiteral("parameter changed") : QStringLiteral("parameters changed"));
            // Without `values` a block is told by its number of changed parameters alone.
            if (!detail.values)
                continue;
            for (const ParameterChange &c : b.parameters)
                lines << inner + QStringLiteral("  parameter %1: ").arg(c.parameter) + valueText(c.before) + kArrow +
                             valueText(c.after);
        }
        otherBytesLine(lines, p.otherBytes, detail, inner, "record");
    }
    // With 64 slots of which 62 are unchanged this gives "62 of 64 presets unchanged", and it is
    // written even when the number is 0. A single unchanged slot is counted this way only outside
    // the one-preset kinds; those fall through to "no differences". A single slot that changed
    // gets no closing line.
    if (d.slots > 1 || (d.slots == 1 && d.unchangedSlots == 1 && !onePreset(d)))
        lines << indent + QStringLiteral("%1 of %2 %3 unchanged")
                              .arg(d.unchangedSlots)
                              .arg(d.slots)
                              .arg(d.slots == 1 ? QStringLiteral("preset") : QStringLiteral("presets"));
    else if (d.equal())
        lines << indent + QStringLiteral("no differences");
    return lines;
}

QString toneLine(const FileDiff &d, const ShownName &shown)
{
    QStringList parts;
    for (const FieldChange &f : d.fields)
        parts << f.field + QStringLiteral(": ") + shown(f.before) + kArrow + shown(f.after);
    for (const ToneChange &c : toneSummary(d))
        parts << shown(toneChangeText(c));
    // Adds the file's own other bytes to those of each differing preset, so 3 in the file and 2 in
    // one preset read "5 other bytes".
    const qsizetype other = byteCount(d.otherBytes) + [&] {
        qsizetype n = 0;
        for (const PresetDiff &p : d.presets)
            n += byteCount(p.otherBytes);
        return n;
    }();
    if (other > 0)
        parts << (other == 1 ? QStringLiteral("1 other byte") : QStringLiteral("%1 other bytes").arg(other));
    return parts.isEmpty() ? QStringLiteral("no change") : parts.join(QStringLiteral("; "));
}

} // namespace pm::describe
