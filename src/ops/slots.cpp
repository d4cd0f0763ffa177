// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/slots.h"

#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "ops/transforms.h"

namespace pm::ops {

namespace {

// Copies records and setlist blocks between containers and files of their own, at byte offsets
// computed from the slot. Each copy taken out or put in passes through recast, which fits its
// identity and input codes to the target model. assemble recasts a template and then fills it
// through putPreset or putSetlist. The offset functions check nothing, so sizes and slots must be
// checked before bytes are sliced.
bool whole(QByteArrayView bytes, FileKind kind)
{
    return bytes.size() >= layout::fileSize(kind);
}

// Copies `bytes` into `into` at `at`; both are known to be long enough.
void place(QByteArray &into, qsizetype at, QByteArrayView bytes)
{
    std::copy(bytes.begin(), bytes.end(), into.begin() + at);
}

} // namespace

bool hasSlot(FileKind kind, Slot slot)
{
    if (slot.index < 0 || slot.index >= layout::kSetlistRecords || slot.setlist < 0)
        return false;
    // A setlist file has the single block 0; a bundle leaves the switch for the upper limit below.
    switch (kind) {
    case FileKind::Preset:
        return false;
    case FileKind::Setlist:
        return slot.setlist == 0;
    case FileKind::Bundle:
        break;
    }
    return slot.setlist < layout::kBundleSetlists;
}

qsizetype setlistBlockOffset(int setlist)
{
    return layout::kBundleHeaderSize + layout::kSetlistSize * setlist;
}

// Slot {1, 2} of a bundle starts at 40 + 264760 + 56 + 2 * 4136 = 273128. A slot out of range
// gives an offset all the same, so callers ask hasSlot first.
qsizetype slotOffset(FileKind kind, Slot slot)
{
    const qsizetype block = kind == FileKind::Bundle ? setlistBlockOffset(slot.setlist) : 0;
    return block + layout::kSetlistHeaderSize + layout::kRecordSize * slot.index;
}

std::vector<Slot> allSlots(FileKind kind)
{
    std::vector<Slot> slots;
    // A preset file counts no setlists and so gives an empty list; a bundle gives 8 * 64 = 512
    // slots.
    const int setlists = kind == FileKind::Bundle ? int(layout::kBundleSetlists) : kind == FileKind::Setlist ? 1 : 0;
    for (int s = 0; s < setlists; ++s) {
        for (int r = 0; r < int(layout::kSetlistRecords); ++r)
            slots.push_back({s, r});
    }
    return slots;
}

void recast(QByteArray &bytes, FileKind kind, const Recast &r)
{
    // The stamp depends on r.to alone; r.from only helps to choose the input table. Without a
    // table the input codes stay as they are and r.fallback is not used.
    stampIdentity(bytes, kind, r.to);
    if (const auto table = catalogue::inputMapBetween(variantInfo(r.from).inputFamily, variantInfo(r.to).inputFamily))
        remapInputs(bytes, kind, *table, r.fallback);
}

std::optional<QByteArray> presetFromSlot(QByteArrayView container, FileKind kind, Slot slot, const Recast &r)
{
    if (!whole(container, kind) || !hasSlot(kind, slot))
        return std::nullopt;
    // toByteArray makes a copy of its own, so recast does not reach the container behind the view.
    QByteArray preset = container.sliced(slotOffset(kind, slot), layout::kRecordSize).toByteArray();
    recast(preset, FileKind::Preset, r);
    return preset;
}

std::optional<QByteArray> setlistFromBundle(QByteArrayView bundle, int setlist, const Recast &r)
{
    if (!whole(bundle, FileKind::Bundle) || setlist < 0 || setlist >= layout::kBundleSetlists)
        return std::nullopt;
    QByteArray file = bundle.sliced(setlistBlockOffset(setlist), layout::kSetlistSize).toByteArray();
    recast(file, FileKind::Setlist, r);
    return file;
}

bool putPreset(QByteArray &container, FileKind kind, Slot slot, QByteArrayView preset, const Recast &r)
{
    if (!whole(container, kind) || !hasSlot(kind, slot) || !whole(preset, FileKind::Preset))
        return false;
    // The work is done on a copy after all checks, so a refused preset leaves the container as it
    // was.
    QByteArray record = preset.first(layout::kRecordSize).toByteArray();
    recast(record, FileKind::Preset, r);
    // recast has just stamped bytes 12 and 13 of the copy, so the slot's two bytes must be fetched
    // after it, and before place overwrites the slot.
    const qsizetype at = slotOffset(kind, slot);
    // The slot's own bytes 12 and 13, not the preset file's identification values.
    record[layout::rec::presetByte12] = container.at(at + layout::rec::presetByte12);
    record[layout::rec::presetByte13] = container.at(at + layout::rec::presetByte13);
    place(container, at, record);
    return true;
}

bool putSetlist(QByteArray &bundle, int setlist, QByteArrayView setlistFile, const Recast &r)
{
    if (!whole(bundle, FileKind::Bundle) || setlist < 0 || setlist >= layout::kBundleSetlists ||
        !whole(setlistFile, FileKind::Setlist))
        return false;
    // The whole block is replaced, header and 64 records; unlike in putPreset, no byte of the old
    // block is carried over.
    QByteArray block = setlistFile.first(layout::kSetlistSize).toByteArray();
    recast(block, FileKind::Setlist, r);
    place(bundle, setlistBlockOffset(setlist), block);
    return true;
}

bool templateFits(FileKind templateKind, FileKind kind)
{
    if (kind == FileKind::Setlist)
        return templateKind == FileKind::Setlist || templateKind == FileKind::Bundle;
    return kind == FileKind::Bundle && templateKind == FileKind::Bundle;
}

qsizetype partsOf(FileKind kind)
{
    switch (kind) {
    case FileKind::Setlist:
        return layout::kSetlistRecords;
    case FileKind::Bundle:
        return layout::kBundleSetlists;
    case FileKind::Preset:
        break;
    }
    return 0;
}

std::optional<QByteArray> assemble(QByteArrayView templateFile, FileKind templateKind, DeviceVariant templateModel,
                                   FileKind kind, DeviceVariant target, const std::vector<Part> &parts,
                                   const InputSelection &fallback)
{
    // The limit on parts also keeps every index i below within the slots or blocks of the new
    // file.
    if (!templateFits(templateKind, kind) || !whole(templateFile, templateKind) ||
        qsizetype(parts.size()) > partsOf(kind))
        return std::nullopt;
    // A bundle's first setlist is the template of a setlist.
    const qsizetype start = templateKind == FileKind::Bundle && kind == FileKind::Setlist ? setlistBlockOffset(0) : 0;
    QByteArray out = templateFile.sliced(start, layout::fileSize(kind)).toByteArray();
    // The whole template is recast before any part goes in, because slots that get no part keep
    // its records. Each part is then recast from its own model.
    recast(out, kind, Recast{templateModel, target, fallback});
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Recast r{parts[i].model, target, fallback};
        const bool put = kind == FileKind::Setlist ? putPreset(out, kind, Slot{0, int(i)}, parts[i].bytes, r)
                                                   : putSetlist(out, int(i), parts[i].bytes, r);
        // `out` is local, so a part that is too short discards the half-filled file and the caller
        // gets nullopt.
        if (!put)
            return std::nullopt;
    }
    return out;
}

} // namespace pm::ops
