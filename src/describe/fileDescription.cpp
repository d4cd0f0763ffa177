// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/fileDescription.h"

#include "describe/presetIdentity.h"

#include "formats/bigEndian.h"
#include "model/catalogue.h"
#include "model/deviceModels.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace pm::describe {

namespace {

namespace rec = layout::rec;
namespace cat = catalogue;

// Decodes preset, setlist and bundle bytes into plain description structs. describeFile picks the
// layout from the file name alone, asks the reader for as many bytes as that layout needs, and
// passes them to the family decoder, which walks fixed-size records, or to the compact one, which
// decodes a single preset and looks up what its codes correspond to in a family record. Bytes
// without a known name are kept and given a fallback name, so odd content does not stop the
// decoding. A problem text marks a file as failed, though a short family file still keeps its
// whole records.
QString utf8(const char *s)
{
    return QString::fromUtf8(s);
}

// A name field as text: Latin-1, trailing spaces and NULs dropped, control bytes shown as '?'.
QString nameText(QByteArrayView bytes)
{
    // Latin-1 gives exactly one character per byte, so an index into `name` is also an index into
    // `bytes`; the trimming below relies on it.
    QString name = QString::fromLatin1(bytes.data(), bytes.size());
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    qsizetype end = name.size();
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
        --end;
    return name.left(end);
}

std::uint8_t at(QByteArrayView bytes, qsizetype pos)
{
    // Where be::u8 gives no value the result is 0, which the caller can't tell from a stored 0.
    return be::u8(bytes, pos).value_or(0);
}

// The name of a catalogue list position, or "byte N" where the catalogue has no position for it.
NamedByte listed(std::uint8_t b, const QStringList &list, std::optional<int> position)
{
    // The position is checked against the list as well, since QStringList::at must not be called
    // out of range.
    const bool known = position && *position >= 0 && *position < list.size();
    return NamedByte{b, known ? list.at(*position) : QStringLiteral("byte %1").arg(b)};
}

// ---- Family records

enum class BlockGroup { Amp, Cab, Effect };

// Names a block by its type word. The empty types are sorted out first, and the group limits the
// device model lookup to amps, cabs or pedals; a type not found there keeps its number in the
// name.
Block block(QByteArrayView record, qsizetype offset, BlockGroup group)
{
    Block b;
    b.type = be::u32(record, offset).value_or(0);
    if (isEmptyBlockType(b.type)) {
        b.state = BlockState::Empty;
        b.name = QStringLiteral("empty");
        return b;
    }
    const char *groupName = group == BlockGroup::Amp ? "amp" : group == BlockGroup::Cab ? "cab" : "pedal";
    if (const std::optional<DeviceModel> m = deviceModel(b.type, groupName)) {
        b.state = BlockState::Known;
        b.name = utf8(m->name);
        if (group == BlockGroup::Effect)
            b.category = utf8(m->category);
    } else {
        b.state = BlockState::Unknown;
        b.name = QStringLiteral("unknown type %1").arg(hex32(b.type));
    }
    return b;
}

EffectBlock effectBlock(QByteArrayView record, qsizetype offset)
{
    EffectBlock e;
    e.block = block(record, offset, BlockGroup::Effect);
    e.enableByte = at(record, offset + rec::fxEnable);
    e.placementByte = at(record, offset + rec::fxPlacement);
    // Placements 0..2 lie before the amp, 3..5 after it.
    constexpr std::uint8_t kLastPre = 2;
    constexpr std::uint8_t kLastPost = 5;
    // Byte 2 gives Pre, 3 gives Post, and 6 leaves the placement unset while placementByte still
    // holds the 6.
    if (e.placementByte <= kLastPost)
        e.placement = e.placementByte <= kLastPre ? Placement::Pre : Placement::Post;
    return e;
}

CabField cabField(QByteArrayView record, qsizetype model, qsizetype enable)
{
    const std::uint8_t b = at(record, model);
    CabField c{listed(b, cat::cabList(), cat::cabPosition(b)), at(record, enable) != 0};
    // Only the name is replaced; the model byte stays as read, so the cab that is switched off can
    // still be told.
    if (!c.enabled)
        c.model.name = cat::cabList().value(cat::kNoCabPosition, QStringLiteral("No Cab"));
    return c;
}

NamedByte inputField(QByteArrayView record, qsizetype pos, InputFamily family, bool input2)
{
    const std::uint8_t code = at(record, pos);
    return NamedByte{code, cat::inputName(family, code, input2).value_or(QStringLiteral("code %1").arg(code))};
}

// Needs a whole record: the name is cut out with sliced, which must stay within the view, unlike
// the single bytes read through `at`.
RecordDescription recordDescription(QByteArrayView record, InputFamily family)
{
    RecordDescription r;
    r.name = nameText(record.sliced(rec::name, rec::nameSize));
    const std::uint8_t amp1 = at(record, rec::amp1Model);
    const std::uint8_t amp2 = at(record, rec::amp2Model);
    r.amp1 = listed(amp1, cat::ampList(), cat::ampPosition(amp1));
    r.amp2 = listed(amp2, cat::ampList(), cat::ampPosition(amp2));
    r.cab1 = cabField(record, rec::cab1Model, rec::cab1Enable);
    r.cab2 = cabField(record, rec::cab2Model, rec::cab2Enable);
    const std::uint8_t mic1 = at(record, rec::mic1Model);
    const std::uint8_t mic2 = at(record, rec::mic2Model);
    r.mic1 = listed(mic1, cat::micList(), cat::micPosition(mic1));
    r.mic2 = listed(mic2, cat::micList(), cat::micPosition(mic2));
    r.input1 = inputField(record, rec::input1Source, family, false);
    r.input2 = inputField(record, rec::input2Source, family, true);
    const std::uint8_t inZ = at(record, rec::guitarInZ);
    r.guitarInZ = listed(inZ, cat::guitarInZList(), cat::guitarInZPosition(inZ));
    // Amps and cabs are described twice, above by their model bytes through the catalogue and here
    // by the type words of their blocks. The two are not compared, so they may disagree.
    r.ampA = block(record, rec::amp1Block, BlockGroup::Amp);
    r.ampB = block(record, rec::amp2Block, BlockGroup::Amp);
    r.cabA = block(record, rec::cab1Block, BlockGroup::Cab);
    r.cabB = block(record, rec::cab2Block, BlockGroup::Cab);
    r.amp1Enable = at(record, rec::amp1Enable);
    r.amp2Enable = at(record, rec::amp2Enable);
    for (int k = 0; k < rec::kFxBlocks; ++k)
        r.effects[std::size_t(k)] = effectBlock(record, rec::fxBlock(k));
    return r;
}

void describeFamilyFile(const FileRead &read, const ExtensionMatch &match, FileDescription &d)
{
    const FileKind kind = match.kind;
    d.familyFile = true;
    const FileIdentity identity = identifyFile(read.bytes, kind);
    d.model = identity.model;
    d.tableValues = identity.tableValues;
    d.version = identity.version;
    const InputFamily family = variantInfo(match.variant).inputFamily;
    const std::vector<qsizetype> &offsets = layout::recordOffsets(kind);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // For a short file this ends the loop at the first record that is cut off; the records
        // before it are kept.
        if (offsets[i] + layout::kRecordSize > read.bytes.size())
            break; // only whole records are described
        RecordDescription r =
            recordDescription(QByteArrayView(read.bytes).sliced(offsets[i], layout::kRecordSize), family);
        const int index = int(i);
        r.offset = offsets[i];
        // Slots count from 1. Record index 130 of a bundle, with 64 records to a setlist, is
        // setlist 3 (130 / 64 = 2, plus 1) and preset 3 (130 % 64 = 2, plus 1). In other kinds the
        // setlist stays 0.
        if (kind == FileKind::Bundle)
            r.setlist = index / int(layout::kSetlistRecords) + 1;
        r.preset = index % int(layout::kSetlistRecords) + 1;
        d.records.push_back(std::move(r));
    }
    const qsizetype expected = layout::fileSize(kind);
    // Compares the size of the file, not of the bytes read. A file that is too long is no problem
    // here; it shows only in sizeFits.
    if (read.size < expected) {
        d.problem = QStringLiteral("shorter than a %1 (%2 of %3 bytes); %4 of its %5 records shown")
                        .arg(QLatin1String(kindName(kind)))
                        .arg(read.size)
                        .arg(expected)
                        .arg(d.records.size())
                        .arg(layout::recordCount(kind));
    }
}

// ---- HD 300/400 presets

// The family block type an effect translates to: the effect group, its category and model.
std::uint32_t effectType(translate::EffectType e)
{
    // Byte 0 of the word is the most significant: offset 0 shifts by 24 and offset 3 by 0, so the
    // result compares directly with a type word read by be::u32.
    const auto shift = [](qsizetype offsetInWord) { return unsigned(8 * (3 - offsetInWord)); };
    return (std::uint32_t(layout::rec::kEffectGroup) << shift(0)) |
           (std::uint32_t(e.category) << shift(rec::fxCategory)) | (std::uint32_t(e.model) << shift(rec::fxModel));
}

QString noCounterpart()
{
    return QStringLiteral("no counterpart");
}

// The counterpart exists as soon as there is a record byte, even if the catalogue has no entry for
// it; the name is then "byte N".
Counterpart recordByteCounterpart(std::optional<std::uint8_t> b, const QStringList &list,
                                  std::optional<int> (*position)(std::uint8_t))
{
    Counterpart c;
    if (!b) {
        c.name = noCounterpart();
        return c;
    }
    c.exists = true;
    c.byte = b;
    c.name = listed(*b, list, position(*b)).name;
    return c;
}

Counterpart effectCounterpart(std::optional<translate::EffectType> e)
{
    Counterpart c;
    if (!e) {
        c.name = noCounterpart();
        return c;
    }
    c.exists = true;
    c.effect = e;
    c.type = effectType(*e);
    const std::optional<DeviceModel> m = deviceModel(c.type, "pedal");
    // A translated effect the device models don't list still exists as a counterpart, named by its
    // type word.
    c.name = m ? utf8(m->name) : QStringLiteral("unknown type %1").arg(hex32(c.type));
    return c;
}

// Joins a fixed category to a looked-up model and passes a missing model on as no effect, so that
// effectCounterpart can name it.
std::optional<translate::EffectType> inCategory(std::uint8_t category, std::optional<std::uint8_t> model)
{
    if (!model)
        return std::nullopt;
    return translate::EffectType{category, *model};
}

// Needs a whole preset, since the name is cut out without a length check; describeCompactFile
// checks the size before it calls this.
CompactPresetDescription compactDescription(QByteArrayView b)
{
    namespace off = compact::off;
    CompactPresetDescription p;
    p.name = nameText(b.sliced(off::name, off::nameSize));
    p.switches = at(b, off::switches);
    p.ampOn = (p.switches & compact::kSwitchAmpOn) != 0;
    p.wahOn = (p.switches & compact::kSwitchWahOn) != 0;
    p.thresholdOn = (p.switches & compact::kSwitchThresholdOn) != 0;
    p.reverbPost = (p.switches & compact::kSwitchReverbPost) != 0;

    p.ampCode = at(b, off::ampModel);
    p.preAmp = at(b, off::preAmp);
    // Only 0 and 1 choose an amp table. With any other value the lookup is skipped and the amp
    // ends up as "no counterpart".
    const std::optional<std::uint8_t> ampByte =
        p.preAmp <= 1 ? translate::recordAmpByte(p.ampCode, p.preAmp == 1) : std::nullopt;
    p.amp = recordByteCounterpart(ampByte, cat::ampList(), &cat::ampPosition);

    p.cabCode = at(b, off::cabModel);
    p.noCab = p.cabCode == compact::kNoCabCode;
    p.cab = recordByteCounterpart(translate::recordCabByte(p.cabCode), cat::cabList(), &cat::cabPosition);
    // The code for no cab gets the catalogue's wording instead of "no counterpart", but `exists`
    // stays false.
    if (!p.cab.exists && p.noCab)
        p.cab.name = cat::cabList().value(cat::kNoCabPosition);

    const std::uint8_t mic = at(b, off::micModel);
    p.mic = listed(mic, cat::micList(), cat::micPosition(mic));

    // Slots are numbered from 1 for the offset and the effect lookup, while the array starts at 0.
    for (int s = 1; s <= compact::kSlots; ++s) {
        const qsizetype slot = compact::slotOffset(s);
        CompactSlot &c = p.slots[std::size_t(s - 1)];
        c.slot = s;
        c.flags = at(b, slot + compact::slotFlags);
        c.code = at(b, slot + compact::slotModel);
        c.on = (c.flags & compact::kSlotFlagOn) != 0;
        c.placement = (c.flags & compact::kSlotFlagPost) != 0 ? Placement::Post : Placement::Pre;
        // The lookup takes the slot number along with the code, so a code must not be translated
        // without its slot.
        c.counterpart = effectCounterpart(translate::recordSlotEffect(s, c.code));
    }
    p.reverbCode = at(b, off::reverbModel);
    // Reverb and wah codes translate to a model only; their category is fixed by the field they
    // come from.
    p.reverb = effectCounterpart(inCategory(layout::rec::kReverbCategory, translate::recordReverbModel(p.reverbCode)));
    p.wahCode = at(b, off::wahModel);
    p.wah = effectCounterpart(inCategory(layout::rec::kWahCategory, translate::recordWahModel(p.wahCode)));
    return p;
}

void describeCompactFile(const FileRead &read, FileDescription &d)
{
    const QByteArrayView b(read.bytes);
    d.compactPreset = true;
    // The view may be shorter than the magic, and `first` must not be asked for more than there
    // is.
    d.magic = nameText(b.first(std::min(compact::kMagicSize, b.size())));
    // A wrong magic is only recorded in magicOk; it neither sets a problem nor stops the decoding
    // below.
    d.magicOk = b.startsWith(QByteArrayView(compact::kMagic, compact::kMagicSize));
    if (b.size() < compact::kSize) {
        d.problem = QStringLiteral("shorter than a preset (%1 of %2 bytes); its fields are not shown")
                        .arg(read.size)
                        .arg(compact::kSize);
        return;
    }
    d.preset = compactDescription(b);
}

} // namespace

QString hex32(std::uint32_t value)
{
    // The prefix is added after toUpper so that its "x" stays small: 458763 becomes "70000b", then
    // "70000B", then "0x0007000B".
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// cleanPath works on the text alone: "a/../b" becomes "b" without a look at whether "a" is a link.
QString absolutePathOf(const QString &path)
{
    // QFileInfo turns a relative name into bytes and back: a byte of it that is not UTF-8 would
    // come back as U+FFFD.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
}

// The record must be whole. It carries no position, so offset, setlist and preset keep their
// defaults.
RecordDescription describeRecord(QByteArrayView record, InputFamily family)
{
    return recordDescription(record, family);
}

CompactPresetDescription describeCompactPreset(QByteArrayView preset)
{
    return compactDescription(preset);
}

// The name is judged first, and for an unknown one the reader is not called. `read` and `size` are
// set only after a successful read, so a failed one leaves a path, a match and a problem.
FileDescription describeFile(const QString &path, const FileReader &readFile)
{
    FileDescription d;
    const QFileInfo info(path);
    d.path = absolutePathOf(path);
    d.match = matchExtension(info.fileName());
    if (!d.match) {
        d.problem = QStringLiteral("not a preset, setlist or bundle file of a known model (extension \"%1\")")
                        .arg(info.suffix());
        return d;
    }
    const bool family = isFamily(d.match->variant);
    const bool compactPreset = !family && d.match->kind == FileKind::Preset;
    // HD 300/400 bundles and setlists also ask for this many bytes, though none are decoded: the
    // read still yields their size and any read error.
    const qsizetype expected = family ? layout::fileSize(d.match->kind) : compact::kSize;
    const FileRead read = readFile(expected);
    if (!read.ok) {
        d.problem = read.error;
        return d;
    }
    d.read = true;
    d.size = read.size;
    // Left unset for HD 300/400 bundles and setlists, for which sizeFits is therefore false.
    if (family || compactPreset)
        d.expectedSize = expected;
    if (family)
        describeFamilyFile(read, *d.match, d);
    else if (compactPreset)
        describeCompactFile(read, d);
    else
        d.note = QStringLiteral("HD 300/400 bundles and setlists are not read");
    return d;
}

FileDescription describePath(const QString &path)
{
    const QFileInfo info(path);
    // QFileInfo follows links, so a link whose target is gone counts as missing too.
    if (!info.exists()) {
        FileDescription d;
        d.path = absolutePathOf(path);
        d.problem = QStringLiteral("no such file or directory");
        return d;
    }
    return describeFile(path, [&path](qint64 maxBytes) { return readFileHead(path, maxBytes); });
}

} // namespace pm::describe
