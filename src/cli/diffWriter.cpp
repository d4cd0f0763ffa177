// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/diffWriter.h"

#include "run/fileNames.h"

#include <QJsonArray>

namespace pm::cli {

namespace {

using describe::ByteRange;
using describe::FieldChange;
using describe::FileDiff;
using describe::PresetDiff;

const QString kArrow = QStringLiteral(" \u2192 ");

QString rangeText(const ByteRange &r)
{
    return r.length == 1 ? QString::number(r.offset)
                         : QStringLiteral("%1-%2").arg(r.offset).arg(r.offset + r.length - 1);
}

void writeFields(QTextStream &s, const QList<FieldChange> &fields, const QString &indent)
{
    for (const FieldChange &f : fields)
        s << indent << f.field << ": " << displayName(f.before) << kArrow << displayName(f.after) << '\n';
}

void writeOtherBytes(QTextStream &s, const QList<ByteRange> &ranges, const DiffDetail &detail, const QString &indent,
                     const char *where)
{
    const qsizetype n = describe::byteCount(ranges);
    if (n == 0)
        return;
    s << indent << n << (n == 1 ? " other byte differs" : " other bytes differ");
    if (detail.bytes) {
        QStringList at;
        for (const ByteRange &r : ranges)
            at << rangeText(r);
        s << " (" << where << " offsets " << at.join(QStringLiteral(", ")) << ')';
    }
    s << '\n';
}

QJsonArray fieldsJson(const QList<FieldChange> &fields)
{
    QJsonArray a;
    for (const FieldChange &f : fields)
        a << QJsonObject{{QStringLiteral("field"), f.field},
                         {QStringLiteral("before"), displayName(f.before)},
                         {QStringLiteral("after"), displayName(f.after)}};
    return a;
}

// A value as the JSON number that reads back as the same float.
double jsonValue(float v)
{
    return describe::valueText(v).toDouble();
}

void addOtherBytes(QJsonObject &o, const QList<ByteRange> &ranges, const DiffDetail &detail)
{
    o.insert(QStringLiteral("otherBytes"), double(describe::byteCount(ranges)));
    if (!detail.bytes)
        return;
    QJsonArray a;
    for (const ByteRange &r : ranges)
        a << QJsonObject{{QStringLiteral("offset"), double(r.offset)}, {QStringLiteral("length"), double(r.length)}};
    o.insert(QStringLiteral("otherByteRanges"), a);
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

void writeDiffText(QTextStream &s, const FileDiff &d, const DiffDetail &detail, const QString &indent)
{
    writeFields(s, d.fields, indent);
    writeOtherBytes(s, d.otherBytes, detail, indent, "file");
    const QString inner = indent + QStringLiteral("  ");
    // Across many presets, each change once with the number of presets it is in, then preset by
    // preset.
    if (d.presets.size() > 1) {
        for (const describe::ToneChange &c : describe::toneSummary(d))
            s << indent << displayName(describe::toneChangeText(c)) << '\n';
    }
    for (const PresetDiff &p : d.presets) {
        s << indent << slotText(d, p) << " \"" << displayName(p.nameBefore) << '"';
        if (p.nameAfter != p.nameBefore)
            s << kArrow << '"' << displayName(p.nameAfter) << '"';
        s << ":\n";
        writeFields(s, p.fields, inner);
        for (const describe::BlockChange &b : p.blocks) {
            const qsizetype n = b.parameters.size();
            s << inner << b.block << " (" << displayName(b.model) << "): " << n
              << (n == 1 ? " parameter changed" : " parameters changed") << '\n';
            if (!detail.values)
                continue;
            for (const describe::ParameterChange &c : b.parameters)
                s << inner << "  parameter " << c.parameter << ": " << describe::valueText(c.before) << kArrow
                  << describe::valueText(c.after) << '\n';
        }
        writeOtherBytes(s, p.otherBytes, detail, inner, "record");
    }
    if (d.slots > 1 || (d.slots == 1 && d.unchangedSlots == 1 && d.kind != QLatin1String("preset") &&
                        d.kind != QLatin1String("HD 300/400 preset"))) {
        s << indent << d.unchangedSlots << " of " << d.slots << (d.slots == 1 ? " preset" : " presets")
          << " unchanged\n";
    } else if (d.equal()) {
        s << indent << "no differences\n";
    }
}

QJsonObject diffJson(const FileDiff &d, const DiffDetail &detail)
{
    QJsonObject o{{QStringLiteral("kind"), d.kind},
                  {QStringLiteral("equal"), d.equal()},
                  {QStringLiteral("fields"), fieldsJson(d.fields)},
                  {QStringLiteral("slots"), d.slots},
                  {QStringLiteral("unchangedSlots"), d.unchangedSlots}};
    addOtherBytes(o, d.otherBytes, detail);
    QJsonArray presets;
    for (const PresetDiff &p : d.presets) {
        QJsonObject po{{QStringLiteral("setlist"), p.setlist},
                       {QStringLiteral("preset"), p.preset},
                       {QStringLiteral("nameBefore"), displayName(p.nameBefore)},
                       {QStringLiteral("nameAfter"), displayName(p.nameAfter)},
                       {QStringLiteral("fields"), fieldsJson(p.fields)}};
        QJsonArray blocks;
        for (const describe::BlockChange &b : p.blocks) {
            QJsonObject bo{{QStringLiteral("block"), b.block},
                           {QStringLiteral("model"), displayName(b.model)},
                           {QStringLiteral("changedParameters"), double(b.parameters.size())}};
            if (detail.values) {
                QJsonArray values;
                for (const describe::ParameterChange &c : b.parameters)
                    values << QJsonObject{{QStringLiteral("parameter"), c.parameter},
                                          {QStringLiteral("offset"), double(c.offset)},
                                          {QStringLiteral("before"), jsonValue(c.before)},
                                          {QStringLiteral("after"), jsonValue(c.after)}};
                bo.insert(QStringLiteral("parameters"), values);
            }
            blocks << bo;
        }
        po.insert(QStringLiteral("blocks"), blocks);
        addOtherBytes(po, p.otherBytes, detail);
        presets << po;
    }
    o.insert(QStringLiteral("presets"), presets);
    QJsonArray summary;
    for (const describe::ToneChange &c : describe::toneSummary(d)) {
        QJsonObject co{{QStringLiteral("field"), c.field},
                       {QStringLiteral("presets"), c.presets},
                       {QStringLiteral("parameters"), c.parameters}};
        if (c.parameters) {
            co.insert(QStringLiteral("model"), displayName(c.before));
        } else {
            co.insert(QStringLiteral("before"), displayName(c.before));
            co.insert(QStringLiteral("after"), displayName(c.after));
        }
        summary << co;
    }
    o.insert(QStringLiteral("summary"), summary);
    return o;
}

} // namespace pm::cli
