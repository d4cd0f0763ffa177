// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/libraryRows.h"

#include "describe/presetIdentity.h"
#include "formats/bigEndian.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "model/deviceModels.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

namespace pm::describe {

namespace {

namespace rec = layout::rec;

// Parts of LibraryRow::amps; LibraryRow::inputs.
constexpr std::size_t kAmp1 = 0, kAmp2 = 3; // each followed by its cab and its mic
// These follow the order of the Input1, Input2 and GuitarInZ columns, because less() takes the
// index as the column's distance from Input1.
constexpr std::size_t kInput1 = 0, kInput2 = 1, kInZ = 2;

// The lists of names by byte the table looks up once: mics, In-Z, the inputs of each family.
constexpr std::size_t kMicList = 0, kInZList = 1, kInputLists = 2;
// Two shared lists plus two inputs for each of four families make 10 lists, and clear() gives each
// one 256 entries.
constexpr std::size_t kByteLists = kInputLists + 4 * 2;
// Marks a cache entry whose text has not been put into the pool yet. 0 cannot serve for that, as
// it is the index of the empty text.
constexpr std::uint32_t kNotLooked = ~std::uint32_t(0);
enum BlockGroup { AmpGroup = 0, CabGroup = 1, EffectGroup = 2 };

// A name field as `info` shows it: Latin-1, control bytes as '?', trailing spaces and NULs dropped.
std::size_t nameBytes(QByteArrayView field, char *out)
{
    // Scans back from the end, so spaces inside the name stay: "My Lead" followed by two spaces
    // and a NUL gives 7.
    std::size_t end = std::size_t(field.size());
    while (end > 0 && (field[qsizetype(end) - 1] == ' ' || field[qsizetype(end) - 1] == '\0'))
        --end;
    for (std::size_t i = 0; i < end; ++i) {
        // The unsigned type matters: with a signed char, Latin-1 letters from 0x80 up would be
        // negative and pass as control bytes.
        const auto c = static_cast<unsigned char>(field[qsizetype(i)]);
        // A NUL before the last visible character becomes '?' too. `out` needs room for the whole
        // field, as nothing here checks its size.
        out[i] = c < 0x20 || c == 0x7F ? '?' : char(c);
    }
    return end;
}

// ---- The sound's hash: two independent 64-bit lanes over 8-byte words.

constexpr std::uint64_t kMul1 = 0xff51afd7ed558ccdULL;
constexpr std::uint64_t kMul2 = 0xc4ceb9fe1a85ec53ULL;

// `n` must be 1 to 63, since shifting a 64-bit value by 64 is undefined. The callers pass 31, 27
// and 17.
std::uint64_t rotl(std::uint64_t v, int n)
{
    return (v << n) | (v >> (64 - n));
}

// Spreads each input bit over the whole word. Both the shift-xor steps and the multiplications by
// odd numbers can be undone, so two different inputs never give the same output.
std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= kMul1;
    h ^= h >> 33;
    h *= kMul2;
    h ^= h >> 33;
    return h;
}

// Size and domain go into both starting values, so equal bytes under another domain start from
// another state. The key has two 64-bit halves, each made from both lanes at the end.
SoundKey hashBytes(const unsigned char *data, std::size_t size, std::uint64_t domain)
{
    std::uint64_t h1 = 0x9E3779B97F4A7C15ULL ^ size ^ domain;
    std::uint64_t h2 = 0x6A09E667F3BCC909ULL + size + domain;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w = 0;
        // memcpy reads the word without asking for an aligned address. It uses the machine's byte
        // order, so keys are for comparing within a run and not for storing across machines.
        std::memcpy(&w, data + i, 8);
        h1 = rotl(h1 ^ (w * kMul1), 31) * kMul2;
        h2 = rotl(h2 + w, 27) * kMul1 + 0x52dce729;
    }
    std::uint64_t tail = 0;
    // The last 0 to 7 bytes are packed with the first one lowest. For 20 bytes the loop above
    // takes two words and 4 bytes are left here; for a multiple of 8 the tail is 0.
    for (std::size_t j = 0; i + j < size; ++j)
        tail |= std::uint64_t(data[i + j]) << (8 * j);
    h1 ^= tail * kMul1;
    h2 += tail;
    return SoundKey{mix(h1 + h2), mix(h2 ^ rotl(h1, 17))};
}

// An input code of `family` as the HD 500 family's code: the conversion tables map it; a code they
// do not hold keeps its value and its family, so it matches only the same code of that family.
std::uint16_t commonInputCode(std::uint8_t code, InputFamily family)
{
    if (family == InputFamily::Hd500)
        return code;
    const std::optional<catalogue::InputMap> table = catalogue::inputMapBetween(family, InputFamily::Hd500);
    if (table) {
        if (const std::optional<std::uint8_t> mapped = catalogue::remapInput(*table, code))
            return *mapped;
    }
    // The result is at least 0x100, out of reach of a mapped code, which fits one byte. A family
    // of value 2 with code 5 gives 0x100 * 3 + 5 = 0x305.
    return std::uint16_t(0x100 * (1 + int(family)) + code);
}

// Ignores case first and uses it only to break a tie, so "lead" and "Lead" sort side by side, yet
// 0 comes back only for identical texts. ranks() relies on that to give each pool text a definite
// place.
int compareText(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace

// The enum value is the index, so the titles must stay in the order of LibraryColumn. A new column
// needs an entry here, in columnKey() and in the switches of text() and less().
QString columnTitle(LibraryColumn c)
{
    static const std::array<const char *, kLibraryColumns> titles{"File",    "Set",         "Slot",    "Model",
                                                                  "Name",    "Amp 1",       "Amp 2",   "Input 1",
                                                                  "Input 2", "Guitar In-Z", "Effects", "Problem"};
    return QString::fromLatin1(titles[std::size_t(c)]);
}

// Must keep the same order as the titles above, as both arrays are indexed by the enum value.
QString columnKey(LibraryColumn c)
{
    static const std::array<const char *, kLibraryColumns> keys{
        "file", "set", "slot", "model", "name", "amp1", "amp2", "input1", "input2", "guitarInZ", "effects", "problem"};
    return QString::fromLatin1(keys[std::size_t(c)]);
}

// Two records get the same key when they differ only in name, in the model and preset bytes
// cleared below, or in input codes that mean the same input in two families. That lets a preset be
// recognised after it was converted to another device.
SoundKey recordSound(QByteArrayView record, InputFamily family)
{
    std::array<unsigned char, std::size_t(layout::kRecordSize)> b{};
    // A record that is too short is filled up with zeros and a longer one is cut, so the hash
    // always runs over kRecordSize bytes.
    const std::size_t n = std::min(b.size(), std::size_t(record.size()));
    std::memcpy(b.data(), record.data(), n);
    for (qsizetype pos :
         {rec::modelCode, rec::presetByte12, rec::presetByte13, rec::modelTagA, rec::modelTagB, rec::modelTagC})
        b[std::size_t(pos)] = 0;
    std::memset(b.data() + rec::name, 0, std::size_t(rec::nameSize));
    // The input codes have to be read before their bytes are cleared. They enter the hash only
    // through the domain, in their common form.
    const std::uint16_t in1 = commonInputCode(b[std::size_t(rec::input1Source)], family);
    const std::uint16_t in2 = commonInputCode(b[std::size_t(rec::input2Source)], family);
    b[std::size_t(rec::input1Source)] = 0;
    b[std::size_t(rec::input2Source)] = 0;
    // Input 1 sits above input 2, so swapped inputs give different keys: codes 1 and 2 make
    // 0x10001 * 1 + 1 = 0x10002, codes 2 and 1 make 0x20001.
    return hashBytes(b.data(), b.size(), (std::uint64_t(in1) << 16) | in2);
}

// Only the name is cleared before hashing, so the remaining bytes, up to kSize, count towards the
// sound.
SoundKey compactSound(QByteArrayView preset)
{
    std::array<unsigned char, std::size_t(compact::kSize)> b{};
    const std::size_t n = std::min(b.size(), std::size_t(preset.size()));
    std::memcpy(b.data(), preset.data(), n);
    std::memset(b.data() + compact::off::name, 0, std::size_t(compact::off::nameSize));
    // A domain of its own: an HD 300/400 preset never has the sound of a family record.
    return hashBytes(b.data(), b.size(), 0xC0C0C0C0ULL << 32);
}

// Goes through clear() because the other methods rely on the fixed pool entries it makes, above
// all on index 0 being the empty text.
LibraryTable::LibraryTable()
{
    clear();
}

// The caches of model and byte names hold pool indexes, so they have to go together with the pool.
// The pool must be empty before the first intern(), or the empty text would not get index 0.
void LibraryTable::clear()
{
    m_files.clear();
    m_rows.clear();
    m_fileRanks.clear();
    m_pool.clear();
    m_poolIndex.clear();
    m_ranks.clear();
    intern(QString()); // index 0: the empty text
    m_unknownType = intern(QStringLiteral("unknown type"));
    m_emptyBlock = intern(QStringLiteral("empty"));
    m_modelNames.clear();
    // One flat table holds the lists, with the entry for byte b of list l at l * 256 + b.
    m_byteNames.assign(kByteLists * 256, kNotLooked);
}

// Keeps the pool and the name caches, so a table that is filled again does not look the same names
// up twice. The text ranks stay valid because the pool has not changed, but the file ranks go with
// the files.
void LibraryTable::dropRows()
{
    m_files.clear();
    m_rows.clear();
    m_fileRanks.clear();
}

std::uint32_t LibraryTable::cachedBlock(std::uint32_t type, int group)
{
    // As a description names a block: "empty", the device's name, or an unknown type. The
    // device's models are found by a search of their sorted type words, and each model's name
    // is put into the pool once; a type the device lacks is not kept, however many there are.
    if (isEmptyBlockType(type))
        return m_emptyBlock;
    // Built once on first use and shared by the tables. Each entry pairs a search key with the
    // model's position in deviceModels().
    static const std::vector<std::pair<std::uint64_t, std::size_t>> index = [] {
        std::vector<std::pair<std::uint64_t, std::size_t>> v;
        const std::span<const DeviceModel> models = deviceModels();
        for (std::size_t i = 0; i < models.size(); ++i) {
            const std::string_view g = models[i].group;
            // The group fills the upper 32 bits, so a type word is found only within its own
            // group: cab type 0x0207001E has the key 0x10207001E. A group that is neither "amp"
            // nor "cab" counts as an effect.
            const std::uint64_t groupKey = g == "amp" ? AmpGroup : g == "cab" ? CabGroup : EffectGroup;
            v.emplace_back((groupKey << 32) | models[i].type, i);
        }
        // Stable, so where models share a key the one listed first stays first, and lower_bound
        // below finds that one.
        std::stable_sort(v.begin(), v.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
        return v;
    }();
    const std::uint64_t key = (std::uint64_t(group) << 32) | type;
    const auto it = std::lower_bound(index.begin(), index.end(), key,
                                     [](const auto &entry, std::uint64_t k) { return entry.first < k; });
    // The search returns the first key not below the wanted one, which may belong to another type
    // or group.
    if (it == index.end() || it->first != key)
        return m_unknownType;
    // The cache is empty after clear(), so its first use sizes it for the whole model list at
    // once.
    if (m_modelNames.size() <= it->second)
        m_modelNames.resize(deviceModels().size(), kNotLooked);
    // A reference is enough here, because intern() changes the pool and its index but not this
    // vector.
    std::uint32_t &id = m_modelNames[it->second];
    if (id == kNotLooked)
        id = intern(QString::fromUtf8(deviceModels()[it->second].name));
    return id;
}

// `list` must be kMicList or kInZList; the input lists go through cachedInput(). Byte 5 of the
// In-Z list is entry 1 * 256 + 5 = 261.
std::uint32_t LibraryTable::cachedListed(std::size_t list, std::uint8_t b)
{
    std::uint32_t &id = m_byteNames[list * 256 + b];
    if (id == kNotLooked) {
        const QStringList &names = list == kMicList ? catalogue::micList() : catalogue::guitarInZList();
        const std::optional<int> at = list == kMicList ? catalogue::micPosition(b) : catalogue::guitarInZPosition(b);
        // A byte without a position in the list is shown by its number, such as "byte 200", and
        // that text is cached like a name.
        id = intern(at && *at >= 0 && *at < names.size() ? names.at(*at) : QStringLiteral("byte %1").arg(b));
    }
    return id;
}

std::uint32_t LibraryTable::cachedInput(InputFamily family, bool input2, std::uint8_t code)
{
    // Each family has two neighbouring lists, input 1 before input 2. For family value 1 and input
    // 2 this is 2 + 1 * 2 + 1 = 5.
    const std::size_t list = kInputLists + std::size_t(family) * 2 + (input2 ? 1 : 0);
    std::uint32_t &id = m_byteNames[list * 256 + code];
    if (id == kNotLooked)
        id = intern(catalogue::inputName(family, code, input2).value_or(QStringLiteral("code %1").arg(code)));
    return id;
}

// Each text is in the pool once, so within one table equal indexes mean equal texts and rows can
// be compared by number. Indexes stay valid until clear(), as the pool only grows.
std::uint32_t LibraryTable::intern(const QString &text)
{
    const auto it = m_poolIndex.constFind(text);
    if (it != m_poolIndex.constEnd())
        return *it;
    const auto index = std::uint32_t(m_pool.size());
    m_pool.append(text);
    m_poolIndex.insert(text, index);
    // A new text may sort between old ones, so the ranks are dropped and worked out again when
    // next asked for.
    m_ranks.clear();
    return index;
}

// Unknown blocks share one pool entry whatever their type. The type word is kept in the row, and
// partText() and effectText() add it when the row is shown.
std::uint32_t LibraryTable::blockName(const QString &name, bool unknown)
{
    return unknown ? m_unknownType : intern(name);
}

// For rows whose name is already a QString. The name is cut to the row's fixed array, and
// `nameLength` marks its end because no terminator is stored.
void LibraryTable::addRow(LibraryRow row, const QString &name)
{
    const QByteArray latin1 = name.toLatin1().left(qsizetype(row.name.size()));
    row.nameLength = std::uint8_t(latin1.size());
    std::memcpy(row.name.data(), latin1.constData(), std::size_t(latin1.size()));
    m_rows.push_back(row);
}

// Files of a known family take the short way, straight from the bytes to rows, without building a
// description. The others are described first and handed to the overload that takes a description.
void LibraryTable::addFile(const QString &label, const QString &path, const FileReader &read)
{
    const QFileInfo info(path);
    const std::optional<ExtensionMatch> match = matchExtension(info.fileName());
    if (!match || !isFamily(match->variant)) {
        // HD 300/400 files, and names of no known kind, as their description has them.
        QByteArray bytes;
        const FileDescription d = describeFile(path, [&](qint64 maxBytes) {
            FileRead r = read(maxBytes);
            // Keeps hold of what describeFile() reads, as the description alone lacks the bytes
            // that the sound key is made from.
            bytes = r.bytes;
            return r;
        });
        addFile(label, d, bytes);
        return;
    }
    const FileKind kind = match->kind;
    const qsizetype expected = layout::fileSize(kind);
    // Asks for no more than the kind's size. A longer file is still noticed, because `r.size` is
    // the size of the whole file and not of the part that was read.
    const FileRead r = read(expected);
    LibraryFile file;
    file.path = info.absoluteFilePath();
    file.label = label;
    QString problem;
    if (!r.ok)
        problem = r.error;
    else if (r.size != expected)
        problem = QStringLiteral("%1 than a %2 (%3 of %4 bytes)")
                      .arg(r.size < expected ? QStringLiteral("shorter") : QStringLiteral("longer"),
                           QLatin1String(kindName(kind)))
                      .arg(r.size)
                      .arg(expected);
    // The model is identified from the content if the file could be read, even when its size is
    // wrong.
    const std::optional<DeviceVariant> model = r.ok ? identifyFile(r.bytes, kind).model : std::nullopt;
    // An unreadable file shows the model its extension stands for. One that was read but not
    // identified shows "unknown", whatever its extension.
    file.model = !r.ok   ? intern(QString::fromUtf8(variantInfo(match->variant).displayName))
                 : model ? intern(QString::fromUtf8(variantInfo(*model).displayName))
                         : intern(QStringLiteral("unknown"));
    file.failed = !problem.isEmpty();
    file.problem = problem.isEmpty() ? 0 : intern(problem);
    const auto fileIndex = std::uint32_t(m_files.size());
    // The index was taken before the push, and `file` is moved from here on, so the code below
    // tests `problem` instead.
    m_files.push_back(std::move(file));
    // A file with a problem still gets one row, so that it appears in the table with its reason.
    // That row has no Sound flag, which keeps it out of the duplicate and same-name groups.
    if (!problem.isEmpty()) {
        LibraryRow row;
        row.file = fileIndex;
        m_rows.push_back(row);
        return;
    }
    // The view points into `r.bytes`, which lives until the call returns. The size was checked
    // above, so the record offsets of this kind lie inside it.
    addFamilyRows(fileIndex, r.bytes, *match);
}

// Makes one row for each record, reading the fields directly from the bytes. `bytes` must have the
// full size of the kind, because the slices are taken without a check.
void LibraryTable::addFamilyRows(std::uint32_t fileIndex, QByteArrayView bytes, const ExtensionMatch &match)
{
    const InputFamily family = variantInfo(match.variant).inputFamily;
    const std::vector<qsizetype> &offsets = layout::recordOffsets(match.kind);
    const auto u8 = [](QByteArrayView b, qsizetype at) { return static_cast<std::uint8_t>(b[at]); };
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const QByteArrayView rec = bytes.sliced(offsets[i], layout::kRecordSize);
        LibraryRow row;
        row.file = fileIndex;
        // Set and slot count from 1, and 0 means that the kind has none. In a bundle, record
        // kSetlistRecords is set 2, slot 1.
        if (match.kind == FileKind::Bundle)
            row.setlist = std::uint8_t(i / std::size_t(layout::kSetlistRecords) + 1);
        if (match.kind != FileKind::Preset)
            row.slot = std::uint8_t(i % std::size_t(layout::kSetlistRecords) + 1);
        row.nameLength = std::uint8_t(nameBytes(rec.sliced(rec::name, rec::nameSize), row.name.data()));
        // Fills the amp, cab and mic of one amp. `at` is 0 or 3, while `ampTypes` has just amp and
        // cab for each, so at / 3 * 2 gives 0 or 2. An amp or cab that is off sets bit `at` or
        // `at` + 1 of `partOff`; the mic has no such bit.
        const auto amp = [&](std::size_t at, qsizetype ampBlock, qsizetype enable, qsizetype cabBlock,
                             qsizetype cabEnable, qsizetype mic) {
            const std::uint32_t ampType = be::u32(rec, ampBlock).value_or(0);
            const std::uint32_t cabType = be::u32(rec, cabBlock).value_or(0);
            row.amps[at] = cachedBlock(ampType, AmpGroup);
            row.amps[at + 1] = cachedBlock(cabType, CabGroup);
            row.amps[at + 2] = cachedListed(kMicList, u8(rec, mic));
            row.ampTypes[at / 3 * 2] = ampType;
            row.ampTypes[at / 3 * 2 + 1] = cabType;
            if (u8(rec, enable) == 0)
                row.partOff |= std::uint8_t(1u << at);
            if (u8(rec, cabEnable) == 0)
                row.partOff |= std::uint8_t(1u << (at + 1));
            return ampType;
        };
        amp(kAmp1, rec::amp1Block, rec::amp1Enable, rec::cab1Block, rec::cab1Enable, rec::mic1Model);
        // An empty second block leaves its parts and the flag unset. text(), less() and the
        // matcher look at the flag to tell whether there is a second amp.
        if (!isEmptyBlockType(be::u32(rec, rec::amp2Block).value_or(0))) {
            amp(kAmp2, rec::amp2Block, rec::amp2Enable, rec::cab2Block, rec::cab2Enable, rec::mic2Model);
            row.flags |= LibraryRow::SecondAmp;
        }
        row.inputs[kInput1] = cachedInput(family, false, u8(rec, rec::input1Source));
        row.inputs[kInput2] = cachedInput(family, true, u8(rec, rec::input2Source));
        row.inputs[kInZ] = cachedListed(kInZList, u8(rec, rec::guitarInZ));
        // The chain: effects before the amps (placements 0..2), after them (3..5), then the others.
        std::uint8_t n = 0;
        // Three passes over the blocks sort them by place in the chain and keep the block order
        // within each place. With placements 4, 0, 7, 1 the effects come out as 0, 1, 4, 7.
        for (int pass = 0; pass < 3; ++pass) {
            for (int k = 0; k < rec::kFxBlocks; ++k) {
                const qsizetype block = rec::fxBlock(k);
                const std::uint32_t type = be::u32(rec, block).value_or(0);
                if (isEmptyBlockType(type))
                    continue;
                const std::uint8_t placement = u8(rec, block + rec::fxPlacement);
                // Any placement above 5 falls into the last pass, so an unusual value moves the
                // effect to the end instead of dropping it.
                if ((placement <= 2 ? 0 : placement <= 5 ? 1 : 2) != pass)
                    continue;
                row.effects[n] = cachedBlock(type, EffectGroup);
                row.effectTypes[n] = type;
                // The bit belongs to the position in the row's list and not to the block number,
                // since empty blocks are skipped and the order changes.
                if (u8(rec, block + rec::fxEnable) != 0)
                    row.effectOn |= std::uint16_t(1u << n);
                ++n;
            }
            // After the first pass `n` is the number of effects before the amps, which is where
            // text() puts the bar.
            if (pass == 0)
                row.effectsBeforeAmps = n;
        }
        row.effectCount = n;
        row.flags |= LibraryRow::Sound;
        // Hashing is done only on request. duplicateGroups() and sameNameGroups() compare these
        // keys, so they need rows that were added with `m_soundsWanted` set.
        if (m_soundsWanted)
            row.soundKey = recordSound(rec, family);
        m_rows.push_back(row);
    }
}

// Builds the same kind of rows as addFamilyRows(), but from a finished description. `bytes` must
// be the content the description was made from, because the sound keys are taken from it at the
// described offsets.
void LibraryTable::addFile(const QString &label, const FileDescription &d, QByteArrayView bytes)
{
    LibraryFile file;
    file.path = d.path;
    file.label = label;
    if (d.match) {
        // In a family file the identified model wins over the extension. Other files show the
        // variant of their extension.
        const DeviceVariant shownModel = d.familyFile ? d.model.value_or(d.match->variant) : d.match->variant;
        file.model = intern(d.familyFile && !d.model ? QStringLiteral("unknown")
                                                     : QString::fromUtf8(variantInfo(shownModel).displayName));
    }
    // A file that is not whole (or not of its kind's size) is one row saying why, not its records.
    QString problem = d.problem;
    if (d.read && d.expectedSize && d.size != *d.expectedSize)
        problem = QStringLiteral("%1 than a %2 (%3 of %4 bytes)")
                      .arg(d.size < *d.expectedSize ? QStringLiteral("shorter") : QStringLiteral("longer"),
                           QLatin1String(kindName(d.match->kind)))
                      .arg(d.size)
                      .arg(*d.expectedSize);
    // Set before notes are looked at: a note also ends up in the Problem column, but does not make
    // the file a failed one.
    file.failed = !problem.isEmpty();
    if (problem.isEmpty() && !d.note.isEmpty())
        problem = d.note;
    // This also guards the end of the method, which reads `*d.preset` for any file that is not a
    // family file.
    if (problem.isEmpty() && !d.familyFile && !d.preset)
        problem = QStringLiteral("holds no preset that can be shown");
    file.problem = problem.isEmpty() ? 0 : intern(problem);
    const auto fileIndex = std::uint32_t(m_files.size());
    m_files.push_back(file);

    // Index 0 is the empty text, so any other index means there is something to report. That holds
    // for notes too: such a file gets one row and no records.
    if (file.problem != 0) {
        LibraryRow row;
        row.file = fileIndex;
        addRow(row, QString());
        return;
    }
    if (d.familyFile) {
        const InputFamily family = variantInfo(d.match->variant).inputFamily;
        for (const RecordDescription &r : d.records) {
            LibraryRow row;
            row.file = fileIndex;
            row.setlist = std::uint8_t(r.setlist);
            row.slot = d.match->kind == FileKind::Preset ? 0 : std::uint8_t(r.preset);
            const auto unknown = [](const Block &b) { return b.state == BlockState::Unknown; };
            // Uses the same layout of parts, types and off bits as the lambda in addFamilyRows();
            // the two must change together, as readers of a row cannot tell which one filled it.
            const auto amp = [&](std::size_t at, const Block &ampBlock, std::uint8_t enable, const Block &cabBlock,
                                 const CabField &cab, const NamedByte &mic) {
                row.amps[at] = blockName(ampBlock.name, unknown(ampBlock));
                row.amps[at + 1] = blockName(cabBlock.name, unknown(cabBlock));
                row.amps[at + 2] = intern(mic.name);
                row.ampTypes[at / 3 * 2] = ampBlock.type;
                row.ampTypes[at / 3 * 2 + 1] = cabBlock.type;
                if (enable == 0)
                    row.partOff |= std::uint8_t(1u << at);
                if (!cab.enabled)
                    row.partOff |= std::uint8_t(1u << (at + 1));
            };
            amp(kAmp1, r.ampA, r.amp1Enable, r.cabA, r.cab1, r.mic1);
            if (r.ampB.state != BlockState::Empty) {
                amp(kAmp2, r.ampB, r.amp2Enable, r.cabB, r.cab2, r.mic2);
                row.flags |= LibraryRow::SecondAmp;
            }
            row.inputs[kInput1] = intern(r.input1.name);
            row.inputs[kInput2] = intern(r.input2.name);
            row.inputs[kInZ] = intern(r.guitarInZ.name);
            // The chain: effects before the amps, then after them, then those of no placement.
            std::uint8_t n = 0;
            // The empty optional comes last and catches effects without a placement, since it
            // compares equal only to another empty one.
            for (const std::optional<Placement> where :
                 {std::optional<Placement>(Placement::Pre), std::optional<Placement>(Placement::Post),
                  std::optional<Placement>()}) {
                for (const EffectBlock &e : r.effects) {
                    if (e.block.state == BlockState::Empty || e.placement != where)
                        continue;
                    row.effects[n] = blockName(e.block.name, unknown(e.block));
                    row.effectTypes[n] = e.block.type;
                    if (e.on())
                        row.effectOn |= std::uint16_t(1u << n);
                    ++n;
                }
                if (where == Placement::Pre)
                    row.effectsBeforeAmps = n;
            }
            row.effectCount = n;
            row.flags |= LibraryRow::Sound;
            // Computed here whether or not `m_soundsWanted` is set, unlike in addFamilyRows().
            row.soundKey = recordSound(bytes.sliced(r.offset, layout::kRecordSize), family);
            addRow(row, r.name);
        }
        return;
    }
    // What remains is a file with a single preset. Its row has one amp and no inputs, set or slot.
    const CompactPresetDescription &p = *d.preset;
    LibraryRow row;
    row.file = fileIndex;
    row.amps[kAmp1] = intern(p.amp.name);
    row.amps[kAmp1 + 1] = intern(p.cab.name);
    row.amps[kAmp1 + 2] = intern(p.mic.name);
    if (!p.ampOn)
        row.partOff |= std::uint8_t(1u << kAmp1);
    std::uint8_t n = 0;
    const auto effect = [&](const Counterpart &c, bool on) {
        // Such a name already carries the type's number. Using the shared unknown entry keeps
        // these rows in line with the family rows, and the number is added again from
        // `effectTypes`.
        const bool unknown = c.exists && c.name.startsWith(QLatin1String("unknown type"));
        row.effects[n] = blockName(c.name, unknown);
        row.effectTypes[n] = c.type;
        if (on)
            row.effectOn |= std::uint16_t(1u << n);
        ++n;
    };
    // Slots are taken in two rounds, those before the amps first, so that `effectsBeforeAmps` can
    // be read from `n` after the first.
    for (const Placement where : {Placement::Pre, Placement::Post}) {
        for (const CompactSlot &slot : p.slots) {
            if (slot.placement == where)
                effect(slot.counterpart, slot.on);
        }
        if (where == Placement::Pre)
            row.effectsBeforeAmps = n;
    }
    // Reverb and wah are added after the slots whatever their place, so they are listed at the
    // end. The reverb always counts as on here, while the wah has its own switch.
    effect(p.reverb, true);
    effect(p.wah, p.wahOn);
    row.effectCount = n;
    row.flags |= LibraryRow::Sound;
    row.soundKey = compactSound(bytes);
    addRow(row, p.name);
}

// Joins a table that was filled separately. The indexes of `other` mean nothing in this pool, so
// each one is translated through `map`, and file indexes move up by the number of files already
// here.
void LibraryTable::append(const LibraryTable &other)
{
    std::vector<std::uint32_t> map(std::size_t(other.m_pool.size()));
    // Texts present in both pools map to the entry already here. The empty text and "unknown type"
    // are made by clear() in both tables, so tests against 0 and `m_unknownType` still hold for
    // the rows taken over.
    for (qsizetype i = 0; i < other.m_pool.size(); ++i)
        map[std::size_t(i)] = intern(other.m_pool.at(i));
    // Taken before files are added: with 10 files here, file 2 of `other` becomes file 12.
    const auto fileBase = std::uint32_t(m_files.size());
    for (LibraryFile f : other.m_files) {
        f.model = map[f.model];
        f.problem = map[f.problem];
        m_files.push_back(std::move(f));
    }
    m_rows.reserve(m_rows.size() + other.m_rows.size());
    for (LibraryRow r : other.m_rows) {
        r.file += fileBase;
        // The whole array is translated, second amp or not, so unused entries must also hold a
        // valid index.
        for (std::uint32_t &t : r.amps)
            t = map[t];
        for (std::uint32_t &t : r.inputs)
            t = map[t];
        // Entries past `effectCount` are not translated, and must not be read.
        for (std::size_t k = 0; k < r.effectCount; ++k)
            r.effects[k] = map[r.effects[k]];
        m_rows.push_back(r);
    }
}

QString LibraryTable::name(std::size_t row) const
{
    const LibraryRow &r = m_rows[row];
    return QString::fromLatin1(r.name.data(), r.nameLength);
}

// Texts are put together on demand, as a row holds only indexes, numbers and bits. less() sorts
// from those directly and does not call this.
QString LibraryTable::text(std::size_t row, LibraryColumn c) const
{
    const LibraryRow &r = m_rows[row];
    const LibraryFile &f = m_files[r.file];
    switch (c) {
    case LibraryColumn::File:
        return f.label;
    case LibraryColumn::Set:
        // 0 means that the file has no sets or slots, and shows as an empty cell.
        return r.setlist ? QString::number(r.setlist) : QString();
    case LibraryColumn::Slot:
        return r.slot ? QString::number(r.slot) : QString();
    case LibraryColumn::Model:
        return m_pool.at(f.model);
    case LibraryColumn::Name:
        return name(row);
    case LibraryColumn::Amp1:
        // Without this test, a row that only reports a problem would show the commas between empty
        // part names.
        return r.sound() ? ampText(r, kAmp1) : QString();
    case LibraryColumn::Amp2:
        return (r.flags & LibraryRow::SecondAmp) ? ampText(r, kAmp2) : QString();
    case LibraryColumn::Input1:
        return m_pool.at(r.inputs[kInput1]);
    case LibraryColumn::Input2:
        return m_pool.at(r.inputs[kInput2]);
    case LibraryColumn::GuitarInZ:
        return m_pool.at(r.inputs[kInZ]);
    case LibraryColumn::Effects: {
        // "Noise Gate on, Screamer off | Analog Delay on": the bar stands for the amps.
        QString text;
        for (std::size_t k = 0; k < r.effectCount; ++k) {
            // With 2 effects before the amps, the third one gets the bar in front. If no effect
            // follows the amps, no bar is written.
            if (k > 0)
                text += k == r.effectsBeforeAmps ? QStringLiteral(" | ") : QStringLiteral(", ");
            else if (r.effectsBeforeAmps == 0)
                text += QStringLiteral("| ");
            text += effectText(r, k);
        }
        return text;
    }
    case LibraryColumn::Problem:
        return m_pool.at(f.problem);
    }
    return QString();
}

// `part` must be an amp or a cab, as mics have no type word. Unknown blocks share one pool text,
// so the number that tells them apart comes from `type`.
QString LibraryTable::partText(const LibraryRow &r, std::size_t part, std::uint32_t type) const
{
    const std::uint32_t id = r.amps[part];
    return id == m_unknownType ? QStringLiteral("unknown type %1").arg(hex32(type)) : m_pool.at(id);
}

// "Treadplate, 412 Tread V-30, 409 Dynamic", with "(off)" after a part that is switched off.
QString LibraryTable::ampText(const LibraryRow &r, std::size_t first) const
{
    QString text;
    for (std::size_t part = first; part < first + 3; ++part) {
        if (part > first)
            text += QStringLiteral(", ");
        // `first` is 0 or 3, so the second amp's amp and cab read types 2 and 3. For the mic the
        // index is worked out but not used.
        const std::size_t typeIndex = first / 3 * 2 + (part - first);
        text += part - first < 2 ? partText(r, part, r.ampTypes[typeIndex]) : m_pool.at(r.amps[part]);
        if (r.partOff & (1u << part))
            text += QStringLiteral(" (off)");
    }
    return text;
}

// `k` must be below `effectCount`, since the entries and bits above it carry no effect.
QString LibraryTable::effectText(const LibraryRow &r, std::size_t k) const
{
    const std::uint32_t id = r.effects[k];
    const QString name =
        id == m_unknownType ? QStringLiteral("unknown type %1").arg(hex32(r.effectTypes[k])) : m_pool.at(id);
    return name + ((r.effectOn & (1u << k)) ? QStringLiteral(" on") : QStringLiteral(" off"));
}

// Gives each pool index its place in the sorted pool, so sorting rows compares two numbers instead
// of two texts. For the pool "", "Wah", "Amp" the ranks are 0, 2, 1.
const std::vector<std::uint32_t> &LibraryTable::ranks() const
{
    // intern() empties the ranks whenever it adds a text, so a size that differs from the pool's
    // shows that they are out of date.
    if (m_ranks.size() != std::size_t(m_pool.size())) {
        std::vector<std::uint32_t> order(std::size_t(m_pool.size()));
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return compareText(m_pool.at(a), m_pool.at(b)) < 0; });
        m_ranks.assign(order.size(), 0);
        // Turns the sorted list round: `order` says which text is at place i, and the ranks say at
        // which place a text is.
        for (std::size_t i = 0; i < order.size(); ++i)
            m_ranks[order[i]] = std::uint32_t(i);
    }
    return m_ranks;
}

// Works as ranks() does, but over file labels, which are not in the pool and may repeat. The
// stable sort puts files with equal labels in the order they were added and gives them different
// ranks.
const std::vector<std::uint32_t> &LibraryTable::fileRanks() const
{
    if (m_fileRanks.size() != m_files.size()) {
        std::vector<std::uint32_t> order(m_files.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
            return compareText(m_files[a].label, m_files[b].label) < 0;
        });
        m_fileRanks.assign(order.size(), 0);
        for (std::size_t i = 0; i < order.size(); ++i)
            m_fileRanks[order[i]] = std::uint32_t(i);
    }
    return m_fileRanks;
}

// Ties in the chosen column fall back to the row index, so two different rows never compare as
// equal and the result does not depend on whether the sort is stable. The same row on both sides
// gives false, as sorting requires.
bool LibraryTable::less(std::size_t a, std::size_t b, LibraryColumn c) const
{
    const LibraryRow &x = m_rows[a];
    const LibraryRow &y = m_rows[b];
    const auto byOrder = [&]() { return a < b; };
    const auto byRank = [&](std::uint32_t p, std::uint32_t q) {
        // Equal indexes are equal texts, so this answers without needing the ranks at all.
        if (p == q)
            return byOrder();
        const std::vector<std::uint32_t> &rank = ranks();
        return rank[p] < rank[q];
    };
    switch (c) {
    case LibraryColumn::File:
        if (x.file != y.file) {
            const std::vector<std::uint32_t> &rank = fileRanks();
            if (rank[x.file] != rank[y.file])
                return rank[x.file] < rank[y.file];
        }
        return byOrder();
    case LibraryColumn::Set:
        return x.setlist != y.setlist ? x.setlist < y.setlist : byOrder();
    case LibraryColumn::Slot:
        return x.slot != y.slot ? x.slot < y.slot : byOrder();
    case LibraryColumn::Model:
        return byRank(m_files[x.file].model, m_files[y.file].model);
    case LibraryColumn::Name: {
        const QLatin1StringView p(x.name.data(), x.nameLength);
        const QLatin1StringView q(y.name.data(), y.nameLength);
        // Compares the Latin-1 bytes in place, without making a QString for each comparison. Case
        // only decides between names that are otherwise equal, as in compareText().
        int cmp = p.compare(q, Qt::CaseInsensitive);
        if (cmp == 0)
            cmp = p.compare(q, Qt::CaseSensitive);
        return cmp != 0 ? cmp < 0 : byOrder();
    }
    case LibraryColumn::Amp1:
    case LibraryColumn::Amp2: {
        // Amp, then cab, then mic; a row without a second amp before every row with one.
        const std::size_t first = c == LibraryColumn::Amp1 ? kAmp1 : kAmp2;
        // When neither row has a second amp the loop below compares their unused parts, which is
        // why those must hold valid indexes.
        if (c == LibraryColumn::Amp2 && (x.flags & LibraryRow::SecondAmp) != (y.flags & LibraryRow::SecondAmp))
            return (x.flags & LibraryRow::SecondAmp) == 0;
        const std::vector<std::uint32_t> &rank = ranks();
        for (std::size_t part = first; part < first + 3; ++part) {
            if (x.amps[part] != y.amps[part])
                return rank[x.amps[part]] < rank[y.amps[part]];
            const std::size_t t = first / 3 * 2 + (part - first);
            // Two unknown types share one index and so look equal by rank. Their type words decide
            // instead, for amp and cab only.
            if (part - first < 2 && x.amps[part] == m_unknownType && x.ampTypes[t] != y.ampTypes[t])
                return x.ampTypes[t] < y.ampTypes[t];
            // A part that is on comes before the same part switched off. This is looked at before
            // the next part, so the amp's switch weighs more than the cab's name.
            if ((x.partOff ^ y.partOff) & (1u << part))
                return (x.partOff & (1u << part)) == 0;
        }
        return byOrder();
    }
    case LibraryColumn::Input1:
    case LibraryColumn::Input2:
    case LibraryColumn::GuitarInZ: {
        // Gives 0, 1 or 2, the order of kInput1, kInput2 and kInZ.
        const std::size_t i = std::size_t(c) - std::size_t(LibraryColumn::Input1);
        return byRank(x.inputs[i], y.inputs[i]);
    }
    case LibraryColumn::Effects: {
        const std::vector<std::uint32_t> &rank = ranks();
        // Compares effect by effect up to the shorter list.
        const std::size_t n = std::min(x.effectCount, y.effectCount);
        for (std::size_t k = 0; k < n; ++k) {
            if (x.effects[k] != y.effects[k])
                return rank[x.effects[k]] < rank[y.effects[k]];
            if (x.effects[k] == m_unknownType && x.effectTypes[k] != y.effectTypes[k])
                return x.effectTypes[k] < y.effectTypes[k];
            if (((x.effectOn ^ y.effectOn) >> k) & 1u)
                return ((y.effectOn >> k) & 1u) == 0; // "off" before "on"
        }
        // When one list is the beginning of the other, the shorter one comes first.
        return x.effectCount != y.effectCount ? x.effectCount < y.effectCount : byOrder();
    }
    case LibraryColumn::Problem:
        return byRank(m_files[x.file].problem, m_files[y.file].problem);
    }
    return byOrder();
}

// Groups rows by sound key and returns the groups of two or more. Rows without a sound are left
// out, as their keys say nothing.
std::vector<std::vector<std::size_t>> LibraryTable::duplicateGroups() const
{
    std::map<SoundKey, std::vector<std::size_t>> bySound;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].sound())
            bySound[m_rows[i].soundKey].push_back(i);
    }
    std::vector<std::vector<std::size_t>> groups;
    for (auto &entry : bySound) {
        if (entry.second.size() > 1)
            groups.push_back(std::move(entry.second));
    }
    // The map is ordered by hash, which would look random. Each row is in one group at most, so
    // the first rows differ and give a definite order.
    std::sort(groups.begin(), groups.end(), [](const auto &x, const auto &y) { return x.front() < y.front(); });
    return groups;
}

// Finds names that stand for more than one sound. The whole group is returned, including rows that
// sound alike: of three rows named "Lead" with sounds A, A and B, all three are listed. Names must
// agree exactly, case included.
std::vector<std::vector<std::size_t>> LibraryTable::sameNameGroups() const
{
    std::map<QString, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].sound())
            byName[name(i)].push_back(i);
    }
    std::vector<std::vector<std::size_t>> groups;
    for (auto &entry : byName) {
        const std::vector<std::size_t> &rows = entry.second;
        // Comparing with the first row is enough, for if no row differs from it they are all
        // equal.
        const bool twoSounds = std::any_of(rows.begin(), rows.end(), [&](std::size_t r) {
            return !(m_rows[r].soundKey == m_rows[rows.front()].soundKey);
        });
        if (twoSounds)
            groups.push_back(std::move(entry.second));
    }
    // Puts the groups in table order, since the map had them by name.
    std::sort(groups.begin(), groups.end(), [](const auto &x, const auto &y) { return x.front() < y.front(); });
    return groups;
}

namespace {

// Whether the type word of a block of an unknown type, as "0x0207001E", holds `word`.
bool unknownTypeContains(const LibraryRow &r, std::uint32_t unknown, const QString &word)
{
    const auto holds = [&](std::uint32_t type) { return hex32(type).contains(word, Qt::CaseInsensitive); };
    // These are the amp and cab entries; 2 and 5 are mics and have no type word. Part 4 reads type
    // 4 / 3 * 2 + 4 % 3 = 3.
    for (std::size_t part : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(4)}) {
        if (r.amps[part] == unknown && holds(r.ampTypes[part / 3 * 2 + part % 3]))
            return true;
    }
    for (std::size_t k = 0; k < r.effectCount; ++k) {
        if (r.effects[k] == unknown && holds(r.effectTypes[k]))
            return true;
    }
    return false;
}

} // namespace

// Prepares a search so that each row costs little: each word gets a bit, and each pool text and
// file a mask of the words it contains. The masks are indexed like the table's pool and files, so
// a matcher must be made anew after the table gains or loses any.
LibraryTable::Matcher::Matcher(const LibraryTable &table, const QString &query)
    : m_table(table)
{
    for (const QString &w : query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const QString lower = w.toLower();
        // Repeated words are dropped, and so are those after the 64th, because a mask has 64 bits.
        if (!m_words.contains(lower) && m_words.size() < 64)
            m_words << lower;
    }
    if (m_words.isEmpty())
        return;
    // 3 words give binary 111. 64 words need their own case, since shifting by 64 is undefined.
    m_all = m_words.size() == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << m_words.size()) - 1;
    const auto maskOf = [this](const QString &text) {
        std::uint64_t mask = 0;
        for (qsizetype i = 0; i < m_words.size(); ++i) {
            if (text.contains(m_words.at(i), Qt::CaseInsensitive))
                mask |= std::uint64_t(1) << i;
        }
        return mask;
    };
    m_poolMasks.reserve(std::size_t(table.m_pool.size()));
    for (const QString &text : table.m_pool)
        m_poolMasks.push_back(maskOf(text));
    m_fileMasks.reserve(table.m_files.size());
    // Label, model and problem belong to the file, so their words are found once here and not
    // again for each of its rows.
    for (const LibraryFile &f : table.m_files)
        m_fileMasks.push_back(maskOf(f.label) | m_poolMasks[f.model] | m_poolMasks[f.problem]);
    // The on/off texts the effect and amp columns add to the names.
    m_onMask = maskOf(QStringLiteral(" on"));
    m_offMask = maskOf(QStringLiteral(" off"));
    m_partOffMask = maskOf(QStringLiteral(" (off)"));
    for (const QString &w : std::as_const(m_words)) {
        // Marks words that could be part of a type number as hex32() writes it, such as "0207" or
        // "0x02". A single character is left out, as it would be found in far too many numbers.
        m_typeWords.push_back(w.size() >= 2 && std::all_of(w.begin(), w.end(), [](QChar c) {
                                  return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                                         c == QLatin1Char('x');
                              }));
        // A word outside Latin-1 is never in a name.
        const bool latin1 = std::all_of(w.begin(), w.end(), [](QChar c) { return c.unicode() < 0x100; });
        // An empty array stands for a word that Latin-1 cannot hold, and matches() tests for it
        // because an empty text is contained in every name.
        m_latin1Words.push_back(latin1 ? w.toLatin1() : QByteArray());
        // Only words made of digits are compared with set and slot numbers.
        m_numberWords.push_back(std::all_of(w.begin(), w.end(), [](QChar c) { return c.isDigit(); }));
    }
}

// A row matches when each word is found somewhere in it. Words are looked up separately, so
// "screamer off" also finds a row where Screamer is on and another effect is off. The cheap masks
// come first, and text is compared only for words they leave open.
bool LibraryTable::Matcher::matches(std::size_t row) const
{
    // No words means no filter, and the mask vectors are empty then, so they must not be read.
    if (m_all == 0)
        return true;
    const LibraryRow &r = m_table.m_rows[row];
    std::uint64_t mask = m_fileMasks[r.file];
    const std::size_t parts = (r.flags & LibraryRow::SecondAmp) ? 6 : 3;
    for (std::size_t i = 0; i < parts; ++i)
        mask |= m_poolMasks[r.amps[i]];
    for (std::uint32_t t : r.inputs)
        mask |= m_poolMasks[t];
    for (std::size_t k = 0; k < r.effectCount; ++k)
        mask |= m_poolMasks[r.effects[k]];
    // Limits the test to effects that exist, as the inverted bits above them would read as "off".
    // With 3 effects this is 0x7, so on bits 101 give both an "on" and an "off".
    const auto effectBits = std::uint16_t((1u << r.effectCount) - 1);
    if (r.effectOn & effectBits)
        mask |= m_onMask;
    if (~r.effectOn & effectBits)
        mask |= m_offMask;
    // Bits 0 to 2 belong to the first amp and 3 to 5 to the second, which counts only if the row
    // has one.
    if (r.partOff & ((r.flags & LibraryRow::SecondAmp) ? 0x3F : 0x07))
        mask |= m_partOffMask;
    if (mask == m_all)
        return true;
    const QLatin1StringView rowName(r.name.data(), r.nameLength);
    for (std::size_t i = 0; i < m_latin1Words.size(); ++i) {
        const std::uint64_t bit = std::uint64_t(1) << i;
        if (mask & bit)
            continue;
        // Names are not in the pool, so they are searched here for each row, followed by set and
        // slot numbers and then unknown type numbers. A word found in none of them settles the row
        // at once.
        if (!m_latin1Words[i].isEmpty() && rowName.contains(QLatin1StringView(m_latin1Words[i]), Qt::CaseInsensitive))
            mask |= bit;
        else if (m_numberWords[i] && ((r.setlist && QString::number(r.setlist).contains(m_words.at(qsizetype(i)))) ||
                                      (r.slot && QString::number(r.slot).contains(m_words.at(qsizetype(i))))))
            mask |= bit;
        else if (m_typeWords[i] && unknownTypeContains(r, m_table.m_unknownType, m_words.at(qsizetype(i))))
            mask |= bit;
        else
            return false;
    }
    return mask == m_all;
}

} // namespace pm::describe
