// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/familyLayout.h"

#include <array>

namespace pm::layout {

namespace {

// Ties a model to the values its files carry. identity() searches these rows by variant,
// identifyModel() by matching file bytes against them.
struct IdentityRow {
    DeviceVariant variant;
    ModelIdentity id;
};

// modelCode, modelTagA, modelTagB, modelTagC, presetByte12, presetByte13.
constexpr std::array<IdentityRow, 5> kIdentities{{
    {DeviceVariant::Hd500, {39, 2, 1, 48, 2, 33}},
    {DeviceVariant::Hd500X, {45, 5, 0, 0, 2, 33}},
    {DeviceVariant::Desktop, {40, 3, 1, 1, 2, 33}},
    {DeviceVariant::Pro, {41, 4, 0, 2, 2, 33}},
    {DeviceVariant::ProX, {46, 6, 0, 0, 2, 35}},
}};

// Where the identification values stand inside a record, a preset file's record and a header.
constexpr std::array<IdPosition, 4> kRecordIds{{
    {rec::modelCode, IdPosition::ModelCode},
    {rec::modelTagA, IdPosition::TagA},
    {rec::modelTagB, IdPosition::TagB},
    {rec::modelTagC, IdPosition::TagC},
}};
// A preset file is checked at two more bytes than a record inside a setlist or bundle. Entries
// must stay in ascending offset order, because identifyModel() stops at the first one past the end
// of the buffer.
constexpr std::array<IdPosition, 6> kPresetIds{{
    {rec::modelCode, IdPosition::ModelCode},
    {rec::presetByte12, IdPosition::Byte12},
    {rec::presetByte13, IdPosition::Byte13},
    {rec::modelTagA, IdPosition::TagA},
    {rec::modelTagB, IdPosition::TagB},
    {rec::modelTagC, IdPosition::TagC},
}};
// In a header the tags come before the model code, the reverse of a record, so the order here
// differs to keep the offsets ascending.
constexpr std::array<IdPosition, 4> kHeaderIds{{
    {hdr::modelTagA, IdPosition::TagA},
    {hdr::modelTagB, IdPosition::TagB},
    {hdr::modelTagC, IdPosition::TagC},
    {hdr::modelCode, IdPosition::ModelCode},
}};

// Setlist block s of a bundle starts here; a setlist file is block 0 at 0.
constexpr qsizetype setlistBlockOffset(qsizetype s) { return kBundleHeaderSize + kSetlistSize * s; }
// `block` is the byte offset of a setlist header, not a setlist's index; record 0 starts right
// after that header.
constexpr qsizetype setlistRecordOffset(qsizetype block, qsizetype r)
{
    return block + kSetlistHeaderSize + kRecordSize * r;
}

// The offset arithmetic relies on blocks without gaps or trailing bytes: the end of a block's last
// record is exactly the start of the next block.
static_assert(kSetlistHeaderSize + kSetlistRecords * kRecordSize == kSetlistSize);
static_assert(kBundleHeaderSize + kBundleSetlists * kSetlistSize == kBundleSize);

// Turns field offsets relative to a record or header into absolute file positions by adding
// `base`, keeping the order of `fields`.
template <std::size_t N>
void appendAt(std::vector<IdPosition> &out, qsizetype base, const std::array<IdPosition, N> &fields)
{
    for (const IdPosition &p : fields)
        out.push_back({base + p.pos, p.field});
}

// Offsets come out in file order, so in a bundle the record with index i belongs to setlist i /
// kSetlistRecords, at place i % kSetlistRecords, both counted from 0.
std::vector<qsizetype> buildRecordOffsets(FileKind k)
{
    std::vector<qsizetype> offsets;
    switch (k) {
    case FileKind::Preset:
        offsets.push_back(0);
        break;
    case FileKind::Setlist:
        for (qsizetype r = 0; r < kSetlistRecords; ++r)
            offsets.push_back(setlistRecordOffset(0, r));
        break;
    case FileKind::Bundle:
        for (qsizetype s = 0; s < kBundleSetlists; ++s) {
            for (qsizetype r = 0; r < kSetlistRecords; ++r)
                offsets.push_back(setlistRecordOffset(setlistBlockOffset(s), r));
        }
        break;
    }
    return offsets;
}

// A preset has no header and gets an empty list. A bundle gets its own header at 0, then one for
// each setlist block.
std::vector<qsizetype> buildHeaderOffsets(FileKind k)
{
    std::vector<qsizetype> offsets;
    if (k == FileKind::Setlist)
        offsets.push_back(0);
    if (k == FileKind::Bundle) {
        offsets.push_back(0);
        for (qsizetype s = 0; s < kBundleSetlists; ++s)
            offsets.push_back(setlistBlockOffset(s));
    }
    return offsets;
}

// Headers and records alternate in a bundle (bundle header, setlist header 0, its 64 records,
// setlist header 1, ...), so the positions are gathered block by block to stay in file order.
std::vector<IdPosition> buildIdPositions(FileKind k)
{
    std::vector<IdPosition> out;
    switch (k) {
    case FileKind::Preset:
        appendAt(out, 0, kPresetIds);
        break;
    case FileKind::Setlist:
        appendAt(out, 0, kHeaderIds);
        for (qsizetype r = 0; r < kSetlistRecords; ++r)
            appendAt(out, setlistRecordOffset(0, r), kRecordIds);
        break;
    case FileKind::Bundle:
        appendAt(out, 0, kHeaderIds);
        for (qsizetype s = 0; s < kBundleSetlists; ++s) {
            const qsizetype block = setlistBlockOffset(s);
            appendAt(out, block, kHeaderIds);
            for (qsizetype r = 0; r < kSetlistRecords; ++r)
                appendAt(out, setlistRecordOffset(block, r), kRecordIds);
        }
        break;
    }
    return out;
}

// The tables indexed with this list Preset, Bundle, Setlist, so the enumerators must have the
// values 0, 1, 2 in that order; reordering the enum means reordering every table.
std::size_t kindIndex(FileKind k)
{
    return static_cast<std::size_t>(k);
}

} // namespace

qsizetype fileSize(FileKind k)
{
    switch (k) {
    case FileKind::Preset:
        return kPresetSize;
    case FileKind::Bundle:
        return kBundleSize;
    // Setlist leaves the switch to share the final return, which gives the function a result on
    // every path.
    case FileKind::Setlist:
        break;
    }
    return kSetlistSize;
}

qsizetype recordCount(FileKind k)
{
    switch (k) {
    case FileKind::Preset:
        return 1;
    case FileKind::Bundle:
        return kBundleSetlists * kSetlistRecords;
    case FileKind::Setlist:
        break;
    }
    return kSetlistRecords;
}

const std::vector<qsizetype> &recordOffsets(FileKind k)
{
    // Built once, on the first call, and kept for the rest of the program, so the returned
    // reference stays valid. Initialisation of a local static is thread-safe.
    static const std::array<std::vector<qsizetype>, 3> table{
        buildRecordOffsets(FileKind::Preset), buildRecordOffsets(FileKind::Bundle),
        buildRecordOffsets(FileKind::Setlist)};
    return table[kindIndex(k)];
}

const std::vector<qsizetype> &headerOffsets(FileKind k)
{
    static const std::array<std::vector<qsizetype>, 3> table{
        buildHeaderOffsets(FileKind::Preset), buildHeaderOffsets(FileKind::Bundle),
        buildHeaderOffsets(FileKind::Setlist)};
    return table[kindIndex(k)];
}

// Gives nullopt for a variant that has no row in kIdentities.
std::optional<ModelIdentity> identity(DeviceVariant v)
{
    for (const IdentityRow &row : kIdentities) {
        if (row.variant == v)
            return row.id;
    }
    return std::nullopt;
}

const std::vector<IdPosition> &identificationPositions(FileKind k)
{
    static const std::array<std::vector<IdPosition>, 3> table{
        buildIdPositions(FileKind::Preset), buildIdPositions(FileKind::Bundle),
        buildIdPositions(FileKind::Setlist)};
    return table[kindIndex(k)];
}

std::uint8_t identityValue(const ModelIdentity &id, IdPosition::Field f)
{
    switch (f) {
    case IdPosition::ModelCode:
        return id.modelCode;
    case IdPosition::TagA:
        return id.modelTagA;
    case IdPosition::TagB:
        return id.modelTagB;
    case IdPosition::TagC:
        return id.modelTagC;
    case IdPosition::Byte12:
        return id.presetByte12;
    // Byte13 takes the return after the switch, so a value outside the enum would also yield
    // presetByte13.
    case IdPosition::Byte13:
        break;
    }
    return id.presetByte13;
}

// A row matches only if every identification byte inside the buffer agrees, so in a bundle one
// differing record is enough to give nullopt. A truncated buffer is judged by the bytes it has.
// The row order does not affect the result: the first position checked is a model code or a tag A,
// and both differ in all five rows.
std::optional<DeviceVariant> identifyModel(QByteArrayView bytes, FileKind k)
{
    const std::vector<IdPosition> &positions = identificationPositions(k);
    for (const IdentityRow &row : kIdentities) {
        // Without `any`, a buffer too short to hold a single position would leave `all` true and
        // be taken for the first row, Hd500.
        bool any = false;
        bool all = true;
        for (const IdPosition &p : positions) {
            if (p.pos >= bytes.size())
                break; // positions are ascending: the rest lie past the end too
            any = true;
            // For a preset starting to match at model code 41, the Hd500, Hd500X and Desktop rows
            // fail on this first comparison, and Pro goes on to need 2, 33, 4, 0, 2.
            if (static_cast<std::uint8_t>(bytes[p.pos]) != identityValue(row.id, p.field)) {
                all = false;
                break;
            }
        }
        if (any && all)
            return row.variant;
    }
    return std::nullopt;
}

} // namespace pm::layout
