// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/diffWriter.h"

#include "fs/fileNames.h"

#include <QJsonArray>

namespace pm::cli {

namespace {

using describe::ByteRange;
using describe::FieldChange;
using describe::FileDiff;
using describe::PresetDiff;

// An empty list gives an empty array, so the "fields" key is present for the file and for each
// preset even when nothing in them changed. The before and after values pass through displayName;
// the field's own name goes in as it stands.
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
    // Going through the text avoids the digits that widening adds: the float nearest 0.1 becomes
    // 0.10000000149011612 as a double, while the text "0.1" parses to the double that prints as
    // 0.1.
    return describe::valueText(v).toDouble();
}

// Shared by the file and each preset, so both report stray bytes under the same keys. The count is
// written in either case; "otherByteRanges" is left out altogether, not written empty, unless
// detail.bytes is set.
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

void writeDiffText(QTextStream &s, const FileDiff &d, const DiffDetail &detail, const QString &indent)
{
    for (const QString &line : describe::diffLines(d, detail, displayName, indent))
        s << line << '\n';
}

// Builds the tree from the inside out: inserting into a Qt JSON container stores a copy, so each
// parameter list, block and preset has to be complete before it is appended to its parent. A
// change made to a child afterwards would not reach the document.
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
            // Without detail.values a block still carries "changedParameters", so a reader can
            // tell that values differ even though the list of them is absent.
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
    // The summary is computed from the whole diff and does not depend on `detail`, so it is the
    // same however much of the rest is written out.
    for (const describe::ToneChange &c : describe::toneSummary(d)) {
        QJsonObject co{{QStringLiteral("field"), c.field},
                       {QStringLiteral("presets"), c.presets},
                       {QStringLiteral("parameters"), c.parameters}};
        // For a nonzero c.parameters, c.before is written as the model whose parameters changed
        // and there is no after value. Otherwise the entry is a plain change with both sides, so
        // consumers can tell the two shapes apart by the "model" key.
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
