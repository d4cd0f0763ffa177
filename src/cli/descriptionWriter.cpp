// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/descriptionWriter.h"

#include "describe/presetIdentity.h"
#include "describe/recordText.h"
#include "fs/fileNames.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pm::cli {

using namespace describe;

namespace {

// Writes a FileDescription in three forms: a summary line, an indented text block, or JSON. The
// JSON is built from the inside out: small helpers make objects for blocks, effects and
// counterparts, recordJson and compactJson join them into a preset, and descriptionJson adds the
// facts about the file. writeDescriptionJson prints a family file's records one at a time into a
// marked place in that object. The two text writers use d.match without a check, so it must be set
// before they are called; the JSON writers do without it.
QString utf8(const char *s)
{
    return QString::fromUtf8(s);
}

// ---- JSON

QJsonObject namedJson(const char *key, const NamedByte &b)
{
    // The caller picks the key because the same pair is called "byte" in some places and "code" in
    // others.
    return QJsonObject{{QLatin1String(key), int(b.byte)}, {QStringLiteral("name"), b.name}};
}

QString stateName(BlockState s)
{
    switch (s) {
    case BlockState::Empty:
        return QStringLiteral("empty");
    case BlockState::Known:
        return QStringLiteral("known");
    case BlockState::Unknown:
        // Leaves the switch for the return below, so a value outside the enum also reads
        // "unknown". With no default, a compiler can warn about a state that is not handled.
        break;
    }
    return QStringLiteral("unknown");
}

QJsonObject blockJson(const Block &b)
{
    // The type goes out as hex32's text, not as a JSON number.
    return QJsonObject{{QStringLiteral("type"), hex32(b.type)},
                       {QStringLiteral("state"), stateName(b.state)},
                       {QStringLiteral("name"), b.name}};
}

QJsonObject effectJson(const EffectBlock &e)
{
    QJsonObject o = blockJson(e.block);
    // An empty block has just type, state and name, so readers of the JSON must not count on "on"
    // or "placement" being there.
    if (e.block.state == BlockState::Empty)
        return o;
    // The category is given for known blocks alone; an unknown one still shows its raw bytes
    // below.
    if (e.block.state == BlockState::Known)
        o.insert(QStringLiteral("category"), e.block.category);
    o.insert(QStringLiteral("enableByte"), int(e.enableByte));
    o.insert(QStringLiteral("on"), e.on());
    o.insert(QStringLiteral("placementByte"), int(e.placementByte));
    // A byte with no known placement gives null here, and placementByte above still shows what was
    // read.
    o.insert(QStringLiteral("placement"), e.placement ? QJsonValue(placementName(*e.placement)) : QJsonValue());
    return o;
}

QJsonObject ampJson(const Block &b, std::uint8_t enable)
{
    QJsonObject o = blockJson(b);
    o.insert(QStringLiteral("enableByte"), int(enable));
    // Any value but 0 counts as on; the raw byte is kept beside it.
    o.insert(QStringLiteral("on"), enable != 0);
    return o;
}

QJsonObject recordJson(const RecordDescription &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), r.name);
    o.insert(QStringLiteral("amp1"), namedJson("byte", r.amp1));
    o.insert(QStringLiteral("amp2"), namedJson("byte", r.amp2));
    // The pairs hold pointers into r, so the loop copies no cab. Each cab gets the usual byte and
    // name, plus its enabled flag.
    for (const auto &[key, cab] : {std::pair{"cab1", &r.cab1}, std::pair{"cab2", &r.cab2}}) {
        QJsonObject c = namedJson("byte", cab->model);
        c.insert(QStringLiteral("enabled"), cab->enabled);
        o.insert(QLatin1String(key), c);
    }
    o.insert(QStringLiteral("mic1"), namedJson("byte", r.mic1));
    o.insert(QStringLiteral("mic2"), namedJson("byte", r.mic2));
    o.insert(QStringLiteral("input1"), namedJson("code", r.input1));
    o.insert(QStringLiteral("input2"), namedJson("code", r.input2));
    o.insert(QStringLiteral("guitarInZ"), namedJson("byte", r.guitarInZ));
    // The enable flags lie outside the blocks: amp1Enable belongs to ampA and amp2Enable to ampB.
    o.insert(QStringLiteral("ampA"), ampJson(r.ampA, r.amp1Enable));
    o.insert(QStringLiteral("ampB"), ampJson(r.ampB, r.amp2Enable));
    o.insert(QStringLiteral("cabA"), blockJson(r.cabA));
    o.insert(QStringLiteral("cabB"), blockJson(r.cabB));
    QJsonArray effects;
    for (const EffectBlock &e : r.effects)
        effects.append(effectJson(e));
    o.insert(QStringLiteral("effects"), effects);
    // Left out when it is 0, so a missing key means that the record gives no setlist number.
    if (r.setlist > 0)
        o.insert(QStringLiteral("setlist"), r.setlist);
    o.insert(QStringLiteral("preset"), r.preset);
    // Goes out as a double, which holds whole numbers exactly up to 2^53.
    o.insert(QStringLiteral("offset"), double(r.offset));
    return o;
}

// A record byte (amps, cabs) the HD 300/400 code stands for.
QJsonObject byteCounterpartJson(const Counterpart &c)
{
    // With no counterpart there is no byte to give, so the name stands alone and tells the reader
    // what there is to say.
    if (!c.exists)
        return QJsonObject{{QStringLiteral("name"), c.name}};
    return QJsonObject{{QStringLiteral("byte"), int(c.byte.value_or(0))}, {QStringLiteral("name"), c.name}};
}

QJsonObject effectCounterpartJson(const Counterpart &c)
{
    // Both checks are needed: effect is dereferenced below, and exists alone does not promise that
    // it is set.
    if (!c.exists || !c.effect)
        return QJsonObject{{QStringLiteral("name"), c.name}};
    return QJsonObject{{QStringLiteral("category"), int(c.effect->category)},
                       {QStringLiteral("model"), int(c.effect->model)},
                       {QStringLiteral("type"), hex32(c.type)},
                       {QStringLiteral("name"), c.name}};
}

QJsonObject compactJson(const CompactPresetDescription &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), p.name);
    // The raw byte stands beside the switches read from it, so the reading can be checked against
    // it.
    o.insert(QStringLiteral("switches"), QJsonObject{{QStringLiteral("byte"), int(p.switches)},
                                                     {QStringLiteral("ampOn"), p.ampOn},
                                                     {QStringLiteral("wahOn"), p.wahOn},
                                                     {QStringLiteral("thresholdOn"), p.thresholdOn},
                                                     {QStringLiteral("reverbPost"), p.reverbPost}});
    o.insert(QStringLiteral("amp"), QJsonObject{{QStringLiteral("code"), int(p.ampCode)},
                                                {QStringLiteral("preAmp"), int(p.preAmp)},
                                                {QStringLiteral("family"), byteCounterpartJson(p.amp)}});
    o.insert(QStringLiteral("cab"), QJsonObject{{QStringLiteral("code"), int(p.cabCode)},
                                                {QStringLiteral("noCab"), p.noCab},
                                                {QStringLiteral("family"), byteCounterpartJson(p.cab)}});
    o.insert(QStringLiteral("mic"), namedJson("code", p.mic));
    QJsonArray slots;
    for (const CompactSlot &s : p.slots)
        slots.append(QJsonObject{{QStringLiteral("slot"), s.slot},
                                 {QStringLiteral("code"), int(s.code)},
                                 {QStringLiteral("flags"), int(s.flags)},
                                 {QStringLiteral("on"), s.on},
                                 {QStringLiteral("placement"), placementName(s.placement)},
                                 {QStringLiteral("family"), effectCounterpartJson(s.counterpart)}});
    o.insert(QStringLiteral("slots"), slots);
    // Reverb and wah are not in the slots array, but their "family" object has the same form as a
    // slot's.
    o.insert(QStringLiteral("reverb"), QJsonObject{{QStringLiteral("code"), int(p.reverbCode)},
                                                   {QStringLiteral("family"), effectCounterpartJson(p.reverb)}});
    o.insert(QStringLiteral("wah"), QJsonObject{{QStringLiteral("code"), int(p.wahCode)},
                                                {QStringLiteral("family"), effectCounterpartJson(p.wah)}});
    return o;
}

QString kindText(const FileDescription &d)
{
    // Needs d.match to be set, as does extensionModelText; callers check that first.
    return QLatin1String(kindName(d.match->kind));
}

QString extensionModelText(const FileDescription &d)
{
    return utf8(variantInfo(d.match->variant).displayName);
}

QString modelText(const FileDescription &d)
{
    // Comes from d.model, not from the extension, so the two can differ in one description.
    return d.model ? utf8(variantInfo(*d.model).displayName) : QStringLiteral("unknown");
}

// The version bytes, and whether the identification bytes are the ones a conversion writes.
QString versionLineText(const FileDescription &d)
{
    // No single version to show is written as "mixed".
    QString text = d.version ? versionText(*d.version) : QStringLiteral("mixed");
    if (d.tableValues)
        text += QStringLiteral(" (as Patchmorph writes them)");
    return text;
}

} // namespace

void writeSummaryLine(QTextStream &s, const FileDescription &d)
{
    QStringList parts{QStringLiteral("%1 of the %2").arg(kindText(d), extensionModelText(d))};
    if (d.familyFile)
        parts << QStringLiteral("model %1").arg(modelText(d));
    if (d.expectedSize) {
        const qint64 expected = *d.expectedSize;
        // With 100 bytes expected, a size of 100 fits, 90 is too short and 110 is longer.
        parts << QStringLiteral("%1 bytes (%2)")
                     .arg(d.size)
                     .arg(d.size == expected  ? QStringLiteral("fits")
                          : d.size < expected ? QStringLiteral("too short")
                                              : QStringLiteral("longer"));
    } else {
        parts << QStringLiteral("%1 bytes").arg(d.size);
    }
    if (!d.note.isEmpty())
        parts << QStringLiteral("not read");
    if (d.familyFile) {
        // Just a count of 1 takes the singular, so an empty list reads "0 records". The name of
        // the first record is added if there is one.
        parts << QStringLiteral("%1 %2").arg(d.records.size()).arg(d.records.size() == 1 ? "record" : "records");
        if (!d.records.empty())
            parts << QStringLiteral("first \"%1\"").arg(d.records.front().name);
    }
    if (d.preset)
        parts << QStringLiteral("\"%1\"").arg(d.preset->name);
    s << displayName(d.path) << ": " << parts.join(QStringLiteral(", ")) << '\n';
}

// Tells whether the text form can be written: the extension must have matched, because
// writeDescriptionText dereferences the match, and the file must have been read.
bool hasText(const FileDescription &d)
{
    return d.match && d.read;
}

void writeDescriptionText(QTextStream &s, const FileDescription &d)
{
    s << displayName(d.path) << '\n';
    s << "  kind: " << kindText(d) << " of the " << extensionModelText(d) << '\n';
    if (d.familyFile) {
        s << "  model: " << modelText(d) << '\n';
        // Without a known model there is nothing to hold the version bytes against, so the line is
        // left out.
        if (d.model)
            s << "  version bytes: " << versionLineText(d) << '\n';
    }
    // Depends on the kind of file and not on d.preset, so the magic is shown even when no preset
    // could be described.
    if (d.compactPreset)
        s << "  magic: \"" << d.magic << "\"" << (d.magicOk ? "" : " (not H3EP)") << '\n';
    if (d.expectedSize) {
        const qint64 expected = *d.expectedSize;
        s << "  size: " << d.size << " bytes, "
          << (d.size == expected  ? QStringLiteral("fits a %1").arg(kindText(d))
              : d.size < expected ? QStringLiteral("too short for a %1 (%2 bytes)").arg(kindText(d)).arg(expected)
                                  : QStringLiteral("longer than a %1 (%2 bytes)").arg(kindText(d)).arg(expected))
          << '\n';
    } else {
        s << "  size: " << d.size << " bytes\n";
    }
    if (!d.note.isEmpty())
        s << "  " << d.note << '\n';
    for (const RecordDescription &r : d.records)
        writeRecordText(s, r);
    if (d.preset)
        writeCompactText(s, *d.preset);
}

namespace {

// Declared ahead because the functions below call it before its definition. Both unnamed namespace
// blocks are one namespace, so the definition further down is this same function.
QJsonObject descriptionJson(const FileDescription &d, bool withRecords);

// `o` as indented JSON moved right by `indent` spaces, without the last line break.
QString indented(const QJsonValue &v, int indent)
{
    const QString pad(indent, QLatin1Char(' '));
    // A QJsonDocument holds an object or an array; any other value would come out as an empty
    // array.
    QString text = QString::fromUtf8(v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Indented)
                                                  : QJsonDocument(v.toArray()).toJson(QJsonDocument::Indented));
    // toJson ends its indented text with a line break. It is dropped so that the caller can put a
    // comma or bracket right after.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Pads every line but the first, which gets its pad in the return. Line breaks inside strings
    // are escaped in JSON, so this moves the layout and leaves the values alone.
    text.replace(QLatin1Char('\n'), QLatin1Char('\n') + pad);
    return pad + text;
}

} // namespace

QJsonObject descriptionJson(const FileDescription &d)
{
    return descriptionJson(d, true);
}

void writeDescriptionJson(QTextStream &s, const FileDescription &d, int indent)
{
    // The mark is written just for a family file that was read. Anything else has no records to
    // place and is printed whole.
    if (!d.familyFile || !d.read) {
        s << indented(descriptionJson(d, true), indent);
        return;
    }
    // The object with a mark where its records go, then the records one by one.
    const QString mark = QStringLiteral("\"records\": \"@records@\"");
    const QString text = indented(descriptionJson(d, false), indent);
    // Relies on the "key": "value" spacing of QJsonDocument. A path or note cannot be taken for
    // the mark, because quotes inside a JSON string are escaped.
    const qsizetype at = text.indexOf(mark);
    s << text.left(at) << "\"records\": [";
    // QJsonDocument indents by 4, so with indent 4 the keys stand at 8, the records at 12 and the
    // closing bracket at 8 again.
    const int inner = indent + 8;
    // The separator goes before each record: a bare line break for the first, a comma and line
    // break for the others, so none trails after the last.
    for (std::size_t i = 0; i < d.records.size(); ++i)
        s << (i == 0 ? "\n" : ",\n") << indented(recordJson(d.records[i]), inner);
    // With no records the bracket closes on the same line as "[]". What follows the mark then ends
    // the object.
    s << (d.records.empty() ? "]" : "\n" + QString(indent + 4, QLatin1Char(' ')) + "]") << text.mid(at + mark.size());
}

namespace {

QJsonObject descriptionJson(const FileDescription &d, bool withRecords)
{
    QJsonObject o{{QStringLiteral("path"), displayName(d.path)}};
    if (d.match) {
        o.insert(QStringLiteral("kind"), kindText(d));
        o.insert(QStringLiteral("extensionModel"), extensionModelText(d));
    }
    // A file that could not be read keeps its path, its kind if matched, and the error below, but
    // has no size or contents.
    if (d.read) {
        o.insert(QStringLiteral("size"), double(d.size));
        if (d.expectedSize) {
            o.insert(QStringLiteral("expectedSize"), double(*d.expectedSize));
            o.insert(QStringLiteral("sizeFits"), d.sizeFits());
        }
        if (d.familyFile) {
            o.insert(QStringLiteral("model"), modelText(d));
            // Starts as null, so the key is there even when the file has no single version;
            // otherwise it holds four numbers.
            QJsonValue version;
            if (d.version)
                version =
                    QJsonArray{int((*d.version)[0]), int((*d.version)[1]), int((*d.version)[2]), int((*d.version)[3])};
            o.insert(QStringLiteral("versionBytes"), version);
            o.insert(QStringLiteral("tableValues"), d.tableValues);
            if (withRecords) {
                QJsonArray records;
                for (const RecordDescription &r : d.records)
                    records.append(recordJson(r));
                o.insert(QStringLiteral("records"), records);
            } else {
                // Has to match the mark in writeDescriptionJson letter for letter, or the search
                // there finds nothing.
                o.insert(QStringLiteral("records"), QStringLiteral("@records@"));
            }
        }
        if (d.compactPreset) {
            o.insert(QStringLiteral("magic"), d.magic);
            o.insert(QStringLiteral("magicOk"), d.magicOk);
            if (d.preset)
                o.insert(QStringLiteral("preset"), compactJson(*d.preset));
        }
        if (!d.note.isEmpty())
            o.insert(QStringLiteral("note"), d.note);
    }
    // Stands outside the d.read block, so a failed read still reports its reason.
    if (!d.problem.isEmpty())
        o.insert(QStringLiteral("error"), displayName(d.problem));
    return o;
}

} // namespace

} // namespace pm::cli
