// Describing one preset, setlist or bundle file for `patchmorph-cli info`. Each file is first
// described as one JSON object; --json prints those objects, the text form is rendered from the
// same objects, so both always show the same.

#include "cli/fileDescription.h"

#include "formats/bigEndian.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "model/deviceModels.h"
#include "model/deviceVariant.h"
#include "translate/codeTables.h"

#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>

namespace pm::cli {

namespace {

namespace rec = layout::rec;

// Turns the bytes of one file into a JSON object and renders that object as text. describeFile
// picks the kind from the file name, asks the reader for bytes and passes them to
// describeFamilyFile or describeCompactFile, which fill d.json and set d.problem when the file is
// too short. The text half works from the JSON alone and finds values by the same string keys, so
// a key renamed on one side prints as empty or 0 on the other. hasText has to hold before
// printDescription is called, since that one expects both a kind and a size.
QString utf8(const char *s)
{
    return QString::fromUtf8(s);
}

// A name field as text: Latin-1, trailing spaces and NULs dropped, control bytes shown as '?'.
QString nameText(QByteArrayView bytes)
{
    // Latin-1 gives one character per byte, so an index into name is also an index into bytes; the
    // trimming below depends on that.
    QString name = QString::fromLatin1(bytes.data(), bytes.size());
    for (QChar &c : name) {
        // NUL is below 0x20 as well, so padding turns into '?' here. That is why the trimming
        // looks at the original bytes and not at name.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    qsizetype end = name.size();
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
        --end;
    return name.left(end);
}

// Fallback label with the byte in decimal: 0x1F becomes "byte 31".
QString byteName(std::uint8_t b)
{
    return QStringLiteral("byte %1").arg(b);
}

// Name of a catalogue list position, or "byte N" where the catalogue has no position for it.
QJsonObject listed(const char *key, std::uint8_t b, const QStringList &list, std::optional<int> position)
{
    // Checks the position against the list as well as for presence, so a lookup result outside the
    // list falls back to the byte label and does not index past the end.
    const bool known = position && *position >= 0 && *position < list.size();
    return QJsonObject{{QLatin1String(key), int(b)}, {QStringLiteral("name"), known ? list.at(*position) : byteName(b)}};
}

// A byte that cannot be read counts as 0 and cannot be told from a stored 0. The callers therefore
// check the length first: family records are cut to full size, and compact presets are checked
// against compact::kSize.
std::uint8_t at(QByteArrayView bytes, qsizetype pos)
{
    return be::u8(bytes, pos).value_or(0);
}

// ---- Blocks by the device's names

enum class BlockGroup { Amp, Cab, Effect };

// Describes the block whose type word stands at offset as empty, known or unknown. The group
// selects the table name given to deviceModel and whether on/off and placement are added, which
// happens for effects only.
QJsonObject blockObject(QByteArrayView record, qsizetype offset, BlockGroup group)
{
    const std::uint32_t type = be::u32(record, offset).value_or(0);
    QJsonObject o{{QStringLiteral("type"), hex32(type)}};
    const char *groupName = group == BlockGroup::Amp ? "amp" : group == BlockGroup::Cab ? "cab" : "pedal";
    // Returns before the effect fields are added, so an empty effect block has no enable or
    // placement keys. effectText relies on this state and prints the name alone.
    if (isEmptyBlockType(type)) {
        o.insert(QStringLiteral("state"), QStringLiteral("empty"));
        o.insert(QStringLiteral("name"), QStringLiteral("empty"));
        return o;
    }
    if (const std::optional<DeviceModel> m = deviceModel(type, groupName)) {
        o.insert(QStringLiteral("state"), QStringLiteral("known"));
        o.insert(QStringLiteral("name"), utf8(m->name));
        if (group == BlockGroup::Effect)
            o.insert(QStringLiteral("category"), utf8(m->category));
    } else {
        // An unknown type keeps its hex word in the name, and an effect of unknown type still gets
        // its on/off and placement below.
        o.insert(QStringLiteral("state"), QStringLiteral("unknown"));
        o.insert(QStringLiteral("name"), QStringLiteral("unknown type %1").arg(hex32(type)));
    }
    if (group == BlockGroup::Effect) {
        // +8 is the on/off byte; +5 the placement, 0..2 before the amp and 3..5 after it (the
        // values written are 0 and 5).
        const std::uint8_t enable = at(record, offset + rec::fxEnable);
        const std::uint8_t placement = at(record, offset + rec::fxPlacement);
        o.insert(QStringLiteral("enableByte"), int(enable));
        // A nonzero byte counts as on. The raw byte is stored beside it so that the text can tell
        // 1 from other values.
        o.insert(QStringLiteral("on"), enable != 0);
        o.insert(QStringLiteral("placementByte"), int(placement));
        // A placement above 5 is stored as JSON null, not left out, so the key exists for each
        // non-empty effect. effectText tests for that null: byte 7 prints as "placement 7".
        if (placement <= 5)
            o.insert(QStringLiteral("placement"), placement <= 2 ? QStringLiteral("pre") : QStringLiteral("post"));
        else
            o.insert(QStringLiteral("placement"), QJsonValue());
    }
    return o;
}

// ---- One record of a family file

QJsonObject recordObject(QByteArrayView record, InputFamily family)
{
    namespace cat = catalogue;
    QJsonObject o;
    // sliced needs the whole name field to lie inside record, which holds because the caller
    // passes slices of kRecordSize bytes.
    o.insert(QStringLiteral("name"), nameText(record.sliced(rec::name, rec::nameSize)));

    // amp1 and amp2 come from single model bytes looked up in the catalogue; ampA and ampB further
    // down come from the type words of the blocks. The two sources are shown side by side and may
    // disagree, so neither replaces the other.
    const std::uint8_t amp1 = at(record, rec::amp1Model);
    const std::uint8_t amp2 = at(record, rec::amp2Model);
    o.insert(QStringLiteral("amp1"), listed("byte", amp1, cat::ampList(), cat::ampPosition(amp1)));
    o.insert(QStringLiteral("amp2"), listed("byte", amp2, cat::ampList(), cat::ampPosition(amp2)));

    // Builds one cab entry from its model byte and its separate enable byte.
    const auto cab = [&](qsizetype model, qsizetype enable) {
        const std::uint8_t b = at(record, model);
        const bool on = at(record, enable) != 0;
        QJsonObject c = listed("byte", b, cat::cabList(), cat::cabPosition(b));
        c.insert(QStringLiteral("enabled"), on);
        // Replaces the name that listed() set but leaves "byte" as stored. A record with cab byte
        // 3 and enable 0 shows byte 3, the no-cab name and enabled false.
        if (!on)
            c.insert(QStringLiteral("name"), cat::cabList().value(cat::kNoCabPosition, QStringLiteral("No Cab")));
        return c;
    };
    o.insert(QStringLiteral("cab1"), cab(rec::cab1Model, rec::cab1Enable));
    o.insert(QStringLiteral("cab2"), cab(rec::cab2Model, rec::cab2Enable));

    const std::uint8_t mic1 = at(record, rec::mic1Model);
    const std::uint8_t mic2 = at(record, rec::mic2Model);
    o.insert(QStringLiteral("mic1"), listed("byte", mic1, cat::micList(), cat::micPosition(mic1)));
    o.insert(QStringLiteral("mic2"), listed("byte", mic2, cat::micList(), cat::micPosition(mic2)));

    // The name of an input code depends on the device family and on which of the two inputs it
    // belongs to, so both go into the lookup. A code without a name, say 9, shows as "code 9".
    const auto input = [&](qsizetype pos, bool input2) {
        const std::uint8_t code = at(record, pos);
        const std::optional<QString> name = cat::inputName(family, code, input2);
        return QJsonObject{{QStringLiteral("code"), int(code)},
                           {QStringLiteral("name"), name.value_or(QStringLiteral("code %1").arg(code))}};
    };
    o.insert(QStringLiteral("input1"), input(rec::input1Source, false));
    o.insert(QStringLiteral("input2"), input(rec::input2Source, true));

    const std::uint8_t inZ = at(record, rec::guitarInZ);
    o.insert(QStringLiteral("guitarInZ"), listed("byte", inZ, cat::guitarInZList(), cat::guitarInZPosition(inZ)));

    o.insert(QStringLiteral("ampA"), blockObject(record, rec::amp1Block, BlockGroup::Amp));
    o.insert(QStringLiteral("ampB"), blockObject(record, rec::amp2Block, BlockGroup::Amp));
    o.insert(QStringLiteral("cabA"), blockObject(record, rec::cab1Block, BlockGroup::Cab));
    o.insert(QStringLiteral("cabB"), blockObject(record, rec::cab2Block, BlockGroup::Cab));
    // Empty blocks are appended too, because printRecord numbers the effects by their place in
    // this array.
    QJsonArray effects;
    for (int k = 0; k < rec::kFxBlocks; ++k)
        effects.append(blockObject(record, rec::fxBlock(k), BlockGroup::Effect));
    o.insert(QStringLiteral("effects"), effects);
    return o;
}

// Adds the detected model and the records to d.json. It needs a match whose variant is a family
// device, which describeFile has checked; a short file sets d.problem but keeps the records that
// were read whole.
void describeFamilyFile(const FileRead &read, const ExtensionMatch &match, FileDescription &d)
{
    const FileKind kind = match.kind;
    const qsizetype expected = layout::fileSize(kind);
    // This model is found from the bytes, while "extensionModel" comes from the file name. Both
    // are kept, as they can differ.
    const std::optional<DeviceVariant> model = layout::identifyModel(read.bytes, kind);
    d.json.insert(QStringLiteral("model"), model ? utf8(variantInfo(*model).displayName) : QStringLiteral("unknown"));

    // Input codes are named for the family of the extension's device, not for the model identified
    // from the bytes.
    const InputFamily family = variantInfo(match.variant).inputFamily;
    QJsonArray records;
    const std::vector<qsizetype> &offsets = layout::recordOffsets(kind);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // Ends at the first record that does not fit into the bytes at hand; slicing it would
        // break the precondition of sliced.
        if (offsets[i] + layout::kRecordSize > read.bytes.size())
            break; // only whole records are shown
        QJsonObject r = recordObject(QByteArrayView(read.bytes).sliced(offsets[i], layout::kRecordSize), family);
        const int index = int(i);
        // With n for kSetlistRecords, record index n - 1 is setlist 1 preset n, and index n is
        // setlist 2 preset 1. Only bundles get the "setlist" key, and printRecord picks its label
        // by whether the key is there.
        if (kind == FileKind::Bundle)
            r.insert(QStringLiteral("setlist"), index / int(layout::kSetlistRecords) + 1);
        r.insert(QStringLiteral("preset"), index % int(layout::kSetlistRecords) + 1);
        // JSON numbers are doubles here, which hold whole numbers exactly up to 2^53, far beyond
        // these offsets.
        r.insert(QStringLiteral("offset"), double(offsets[i]));
        records.append(r);
    }
    d.json.insert(QStringLiteral("records"), records);
    // Only a file that is too short counts as a problem. A longer one is described normally and
    // shows up through "sizeFits" being false.
    if (read.size < expected) {
        d.problem = QStringLiteral("shorter than a %1 (%2 of %3 bytes); %4 of its %5 records shown")
                        .arg(QLatin1String(kindName(kind)))
                        .arg(read.size)
                        .arg(expected)
                        .arg(records.size())
                        .arg(layout::recordCount(kind));
    }
}

// ---- HD 300/400 presets

// The family block type an effect code translates to: 02 <category> 00 <model>.
std::uint32_t effectType(std::uint8_t category, std::uint8_t model)
{
    // Category 4 and model 7 give 0x02040007.
    return 0x02000000u | (std::uint32_t(category) << 16) | model;
}

// Describes the family effect that a compact code translates to, using the same "pedal" lookup as
// the effect blocks of family records. Without a counterpart the object holds only a name; the
// absent "type" tells familyText to leave out the bracketed word.
QJsonObject familyEffect(std::optional<translate::EffectType> type)
{
    if (!type)
        return QJsonObject{{QStringLiteral("name"), QStringLiteral("no counterpart")}};
    const std::uint32_t word = effectType(type->category, type->model);
    const std::optional<DeviceModel> m = deviceModel(word, "pedal");
    return QJsonObject{{QStringLiteral("category"), int(type->category)},
                       {QStringLiteral("model"), int(type->model)},
                       {QStringLiteral("type"), hex32(word)},
                       {QStringLiteral("name"), m ? utf8(m->name) : QStringLiteral("unknown type %1").arg(hex32(word))}};
}

// Adds the magic and, if the file is long enough, a "preset" object with each code beside its
// family counterpart.
void describeCompactFile(const FileRead &read, FileDescription &d)
{
    namespace off = compact::off;
    namespace cat = catalogue;
    const QByteArrayView b(read.bytes);
    // first() must not ask for more bytes than there are, so a file of 2 bytes shows 2 characters
    // of magic.
    d.json.insert(QStringLiteral("magic"), nameText(b.first(std::min<qsizetype>(4, b.size()))));
    // A wrong magic is only recorded. It sets no problem, and the fields below are still read.
    d.json.insert(QStringLiteral("magicOk"), b.startsWith("H3EP"));
    // The reads below use fixed offsets, and sliced needs its range to exist, so a short file
    // stops here with no "preset" key. printDescription then leaves out the preset part.
    if (b.size() < compact::kSize) {
        d.problem = QStringLiteral("shorter than a preset (%1 of %2 bytes); its fields are not shown")
                        .arg(read.size)
                        .arg(compact::kSize);
        return;
    }
    QJsonObject p;
    p.insert(QStringLiteral("name"), nameText(b.sliced(off::name, off::nameSize)));

    // One byte carries four flags, each picked out by its mask. The raw byte is stored too, since
    // the text prints it in hex.
    const std::uint8_t sw = at(b, off::switches);
    p.insert(QStringLiteral("switches"),
             QJsonObject{{QStringLiteral("byte"), int(sw)},
                         {QStringLiteral("ampOn"), (sw & compact::kSwitchAmpOn) != 0},
                         {QStringLiteral("wahOn"), (sw & compact::kSwitchWahOn) != 0},
                         {QStringLiteral("thresholdOn"), (sw & compact::kSwitchThresholdOn) != 0},
                         {QStringLiteral("reverbPost"), (sw & compact::kSwitchReverbPost) != 0}});

    const std::uint8_t ampCode = at(b, off::ampModel);
    const std::uint8_t preAmp = at(b, off::preAmp);
    QJsonObject amp{{QStringLiteral("code"), int(ampCode)}, {QStringLiteral("preAmp"), int(preAmp)}};
    // The amp code alone does not decide the family amp: preAmp 0 asks for the full amp and 1 for
    // the pre-amp. Another value, such as 2, skips the translation and ends as "no counterpart".
    const std::optional<std::uint8_t> ampByte =
        preAmp <= 1 ? translate::recordAmpByte(ampCode, preAmp == 1) : std::nullopt;
    if (ampByte)
        amp.insert(QStringLiteral("family"), listed("byte", *ampByte, cat::ampList(), cat::ampPosition(*ampByte)));
    else
        amp.insert(QStringLiteral("family"), QJsonObject{{QStringLiteral("name"), QStringLiteral("no counterpart")}});
    p.insert(QStringLiteral("amp"), amp);

    const std::uint8_t cabCode = at(b, off::cabModel);
    QJsonObject cab{{QStringLiteral("code"), int(cabCode)}, {QStringLiteral("noCab"), cabCode == 18}};
    // A translated byte wins. Only without one does code 18 take the catalogue's no-cab name,
    // while other codes read "no counterpart".
    if (const std::optional<std::uint8_t> cabByte = translate::recordCabByte(cabCode))
        cab.insert(QStringLiteral("family"), listed("byte", *cabByte, cat::cabList(), cat::cabPosition(*cabByte)));
    else
        cab.insert(QStringLiteral("family"),
                   QJsonObject{{QStringLiteral("name"), cabCode == 18 ? cat::cabList().value(cat::kNoCabPosition)
                                                                      : QStringLiteral("no counterpart")}});
    p.insert(QStringLiteral("cab"), cab);

    // The mic code goes to the catalogue untranslated, unlike the amp and cab codes, so this entry
    // has its name directly and no "family" object.
    const std::uint8_t mic = at(b, off::micModel);
    p.insert(QStringLiteral("mic"), listed("code", mic, cat::micList(), cat::micPosition(mic)));

    QJsonArray slots;
    // Slots count from 1, both for slotOffset and for recordSlotEffect, which takes the slot
    // number along with the code.
    for (int s = 1; s <= 3; ++s) {
        const qsizetype slot = compact::slotOffset(s);
        const std::uint8_t flags = at(b, slot + compact::slotFlags);
        const std::uint8_t code = at(b, slot + compact::slotModel);
        slots.append(QJsonObject{{QStringLiteral("slot"), s},
                                 {QStringLiteral("code"), int(code)},
                                 {QStringLiteral("flags"), int(flags)},
                                 {QStringLiteral("on"), (flags & compact::kSlotFlagOn) != 0},
                                 {QStringLiteral("placement"), (flags & compact::kSlotFlagPost) != 0
                                                                   ? QStringLiteral("post")
                                                                   : QStringLiteral("pre")},
                                 {QStringLiteral("family"), familyEffect(translate::recordSlotEffect(s, code))}});
    }
    p.insert(QStringLiteral("slots"), slots);

    // The reverb and wah translations return only a model, so the category is supplied here: 4 for
    // reverb, 6 for wah. Reverb model 2 thus becomes type 0x02040002, and a missing model stays
    // missing.
    const auto fixedCategory = [](std::uint8_t category, std::optional<std::uint8_t> model) {
        return model ? std::optional<translate::EffectType>(translate::EffectType{category, *model}) : std::nullopt;
    };
    const std::uint8_t reverb = at(b, off::reverbModel);
    p.insert(QStringLiteral("reverb"),
             QJsonObject{{QStringLiteral("code"), int(reverb)},
                         {QStringLiteral("family"), familyEffect(fixedCategory(4, translate::recordReverbModel(reverb)))}});
    const std::uint8_t wah = at(b, off::wahModel);
    p.insert(QStringLiteral("wah"),
             QJsonObject{{QStringLiteral("code"), int(wah)},
                         {QStringLiteral("family"), familyEffect(fixedCategory(6, translate::recordWahModel(wah)))}});
    d.json.insert(QStringLiteral("preset"), p);
}

} // namespace

// ---- A path

FileDescription describeFile(const QString &path, const FileReader &readFile)
{
    FileDescription d;
    const QFileInfo info(path);
    d.json.insert(QStringLiteral("path"), info.absoluteFilePath());
    // Only the name is looked at here, before a byte is read. Without a match the function returns
    // with neither "kind" nor "size", so hasText is false and just the problem is reported.
    const std::optional<ExtensionMatch> match = matchExtension(info.fileName());
    if (!match) {
        d.problem = QStringLiteral("not a preset, setlist or bundle file of a known model (extension \"%1\")")
                        .arg(info.suffix());
        d.json.insert(QStringLiteral("error"), d.problem);
        return d;
    }
    const bool family = isFamily(match->variant);
    const bool compactPreset = !family && match->kind == FileKind::Preset;
    // This is both the size to compare with and the number of bytes asked for. A longer file is
    // noticed through read.size, which therefore has to be the size of the file and not the number
    // of bytes returned.
    const qsizetype expected = family ? layout::fileSize(match->kind) : compact::kSize;

    d.json.insert(QStringLiteral("kind"), QLatin1String(kindName(match->kind)));
    d.json.insert(QStringLiteral("extensionModel"), utf8(variantInfo(match->variant).displayName));
    const FileRead read = readFile(expected);
    // "kind" is already set at this point but "size" is not, which is how hasText recognises a
    // file that could not be read.
    if (!read.ok) {
        d.problem = read.error;
        d.json.insert(QStringLiteral("error"), d.problem);
        return d;
    }
    d.json.insert(QStringLiteral("size"), double(read.size));
    // Bundles and setlists outside the family devices have no expected size here, so the text
    // gives their plain byte count.
    if (family || compactPreset) {
        d.json.insert(QStringLiteral("expectedSize"), double(expected));
        d.json.insert(QStringLiteral("sizeFits"), read.size == expected);
    }
    if (family)
        describeFamilyFile(read, *match, d);
    else if (compactPreset)
        describeCompactFile(read, d);
    else
        d.json.insert(QStringLiteral("note"), QStringLiteral("HD 300/400 bundles and setlists are not read"));
    // Copied last because the describing functions above may have set the problem. The two early
    // returns store it themselves.
    if (!d.problem.isEmpty())
        d.json.insert(QStringLiteral("error"), d.problem);
    return d;
}

namespace {

// ---- Text rendering of the JSON objects

QString str(const QJsonObject &o, const char *key)
{
    // A missing key or a value that is not a string gives an empty string, so the printing code
    // needs no checks of its own.
    return o.value(QLatin1String(key)).toString();
}

// A missing object counts as an empty one, and its name as an empty string.
QString nameOf(const QJsonObject &o, const char *key)
{
    return str(o.value(QLatin1String(key)).toObject(), "name");
}

// Renders one effect as name, state and placement. Enable 1 with placement 5 gives "(on, post)";
// enable 2 with placement 2 gives "(on (2), pre (2))".
QString effectText(const QJsonObject &e)
{
    QString text = str(e, "name");
    if (str(e, "state") == QLatin1String("empty"))
        return text;
    const int placement = e.value(QLatin1String("placementByte")).toInt();
    QString where = e.value(QLatin1String("placement")).isNull() ? QStringLiteral("placement %1").arg(placement)
                                                                 : str(e, "placement");
    // 0 and 5 are the usual values and print as plain "pre" and "post"; 1 to 4 get the number
    // added. A null placement already contains its number.
    if (placement != 0 && placement != 5 && !e.value(QLatin1String("placement")).isNull())
        where += QStringLiteral(" (%1)").arg(placement);
    const int enable = e.value(QLatin1String("enableByte")).toInt();
    const QString state = enable == 0 ? QStringLiteral("off")
                        : enable == 1 ? QStringLiteral("on")
                                      : QStringLiteral("on (%1)").arg(enable);
    // The arg() overload with several strings fills all places in one pass, so a "%2" inside a
    // name would not be taken for a placeholder.
    return QStringLiteral("%1 (%2, %3)").arg(text, state, where);
}

void printRecord(QTextStream &s, const QJsonObject &r)
{
    const QString label = r.contains(QLatin1String("setlist"))
                              ? QStringLiteral("setlist %1 preset %2")
                                    .arg(r.value(QLatin1String("setlist")).toInt())
                                    .arg(r.value(QLatin1String("preset")).toInt())
                              : QStringLiteral("preset %1").arg(r.value(QLatin1String("preset")).toInt());
    s << "  " << label << " \"" << str(r, "name") << "\"\n";
    s << "    amp 1: " << nameOf(r, "amp1") << " | amp 2: " << nameOf(r, "amp2") << '\n';
    s << "    cab 1: " << nameOf(r, "cab1") << " | cab 2: " << nameOf(r, "cab2") << '\n';
    s << "    mic 1: " << nameOf(r, "mic1") << " | mic 2: " << nameOf(r, "mic2") << '\n';
    s << "    input 1: " << nameOf(r, "input1") << " | input 2: " << nameOf(r, "input2")
      << " | guitar In-Z: " << nameOf(r, "guitarInZ") << '\n';
    s << "    amp A: " << nameOf(r, "ampA") << " | amp B: " << nameOf(r, "ampB") << " | cab A: " << nameOf(r, "cabA")
      << " | cab B: " << nameOf(r, "cabB") << '\n';
    const QJsonArray effects = r.value(QLatin1String("effects")).toArray();
    // Four effects to a line: k = 0 and 4 start one with the indent, k = 3 and 7 end one. The
    // second test in the last part ends a line that is not full, as with 6 effects.
    for (qsizetype k = 0; k < effects.size(); ++k)
        s << (k % 4 == 0 ? "    " : " | ") << "fx " << (k + 1) << ": " << effectText(effects.at(k).toObject())
          << (k % 4 == 3 || k + 1 == effects.size() ? "\n" : "");
}

// Adds the type word in brackets if the translation produced one; "no counterpart" has none and
// stays bare.
QString familyText(const QJsonObject &f)
{
    const QJsonObject family = f.value(QLatin1String("family")).toObject();
    QString text = str(family, "name");
    if (family.contains(QLatin1String("type")))
        text += QStringLiteral(" [%1]").arg(str(family, "type"));
    return text;
}

// Prints the "preset" object of a compact file, each code followed by an arrow and what it
// translates to.
void printCompact(QTextStream &s, const QJsonObject &p)
{
    const QJsonObject sw = p.value(QLatin1String("switches")).toObject();
    const auto onOff = [&](const char *key) { return sw.value(QLatin1String(key)).toBool() ? "on" : "off"; };
    s << "  name: \"" << str(p, "name") << "\"\n";
    // The prefix is written separately so that toUpper does not touch its "x"; the padding turns
    // 10 into "0A".
    s << "  switches: 0x" << QString::number(sw.value(QLatin1String("byte")).toInt(), 16).toUpper().rightJustified(2, QLatin1Char('0'))
      << " (amp " << onOff("ampOn") << ", wah " << onOff("wahOn") << ", threshold " << onOff("thresholdOn")
      << ", reverb " << (sw.value(QLatin1String("reverbPost")).toBool() ? "post" : "pre") << ")\n";
    const QJsonObject amp = p.value(QLatin1String("amp")).toObject();
    const int preAmp = amp.value(QLatin1String("preAmp")).toInt();
    s << "  amp: code " << amp.value(QLatin1String("code")).toInt() << ", "
      << (preAmp == 0 ? QStringLiteral("full amp") : preAmp == 1 ? QStringLiteral("pre-amp")
                                                                 : QStringLiteral("pre-amp flag %1").arg(preAmp))
      << " -> " << nameOf(amp, "family") << '\n';
    const QJsonObject cab = p.value(QLatin1String("cab")).toObject();
    s << "  cab: code " << cab.value(QLatin1String("code")).toInt() << " -> " << nameOf(cab, "family") << '\n';
    const QJsonObject mic = p.value(QLatin1String("mic")).toObject();
    s << "  mic: code " << mic.value(QLatin1String("code")).toInt() << " -> " << str(mic, "name") << '\n';
    for (const QJsonValue &v : p.value(QLatin1String("slots")).toArray()) {
        const QJsonObject slot = v.toObject();
        s << "  slot " << slot.value(QLatin1String("slot")).toInt() << ": code " << slot.value(QLatin1String("code")).toInt()
          << " (" << (slot.value(QLatin1String("on")).toBool() ? "on" : "off") << ", " << str(slot, "placement")
          << ") -> " << familyText(slot) << '\n';
    }
    // Both entries have the same shape, a code and a family object, so the key serves as lookup
    // and as label.
    for (const char *key : {"reverb", "wah"}) {
        const QJsonObject e = p.value(QLatin1String(key)).toObject();
        s << "  " << key << ": code " << e.value(QLatin1String("code")).toInt() << " -> " << familyText(e) << '\n';
    }
}

} // namespace

// Tests for keys, not for a problem: a file that is too short has both and is still printed, next
// to its error.
bool hasText(const QJsonObject &f)
{
    return f.contains(QLatin1String("kind")) && f.contains(QLatin1String("size"));
}

// Prints the header lines, then the contents, and lets the keys that are present decide which
// lines appear.
void printDescription(QTextStream &s, const QJsonObject &f)
{
    s << str(f, "path") << '\n';
    s << "  kind: " << str(f, "kind") << " of the " << str(f, "extensionModel") << '\n';
    // Family files carry "model" and compact presets carry "magic", so at most one of these two
    // lines is printed.
    if (f.contains(QLatin1String("model")))
        s << "  model: " << str(f, "model") << '\n';
    if (f.contains(QLatin1String("magic")))
        s << "  magic: \"" << str(f, "magic") << "\"" << (f.value(QLatin1String("magicOk")).toBool() ? "" : " (not H3EP)")
          << '\n';
    const qint64 size = qint64(f.value(QLatin1String("size")).toDouble());
    if (f.contains(QLatin1String("expectedSize"))) {
        const qint64 expected = qint64(f.value(QLatin1String("expectedSize")).toDouble());
        s << "  size: " << size << " bytes, "
          << (size == expected ? QStringLiteral("fits a %1").arg(str(f, "kind"))
              : size < expected ? QStringLiteral("too short for a %1 (%2 bytes)").arg(str(f, "kind")).arg(expected)
                                : QStringLiteral("longer than a %1 (%2 bytes)").arg(str(f, "kind")).arg(expected))
          << '\n';
    } else {
        s << "  size: " << size << " bytes\n";
    }
    if (f.contains(QLatin1String("note")))
        s << "  " << str(f, "note") << '\n';
    // Without "records" the array is empty and the loop does nothing, so compact files need no
    // test here.
    for (const QJsonValue &r : f.value(QLatin1String("records")).toArray())
        printRecord(s, r.toObject());
    if (f.contains(QLatin1String("preset")))
        printCompact(s, f.value(QLatin1String("preset")).toObject());
}

} // namespace pm::cli
