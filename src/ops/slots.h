// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Setlists and bundles taken apart and put together: a slot's record as a preset file, a bundle's
// setlist block as a setlist file, a preset or setlist put into a container, and a new container
// made on a template. Bytes 12 and 13 of a record identify the model only in a preset file; inside
// a setlist or bundle they belong to the slot, so a record put into a slot keeps the two bytes the
// slot held, and a record taken out gets the preset file's values. That makes taking a record out
// and putting it back exact.

#include "model/deviceVariant.h"
#include "ops/editValues.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

namespace pm::ops {

// A slot of a setlist or bundle: its setlist block (0..7; always 0 in a setlist file) and its
// place in the block (0..63).
struct Slot {
    int setlist = 0;
    int index = 0;
    bool operator==(const Slot &) const = default;
};

// The model a file's bytes belong to and the model they are made a file of, with the inputs that
// stand in for inputs the new model's input family lacks (as a conversion has them).
struct Recast {
    DeviceVariant from = DeviceVariant::Hd500;
    DeviceVariant to = DeviceVariant::Hd500;
    InputSelection fallback{};
};

// Whether a container of `kind` has `slot` (a preset file has none).
bool hasSlot(FileKind kind, Slot slot);
// Where the record of `slot` starts: 56 + 4136 r in a setlist, 96 + 264760 s + 4136 r in a bundle.
qsizetype slotOffset(FileKind kind, Slot slot);
// Every slot of a container, in file order.
std::vector<Slot> allSlots(FileKind kind);
// Where setlist block `setlist` of a bundle starts: 40 + 264760 s.
qsizetype setlistBlockOffset(int setlist);

// Bytes of a file of `kind` made a file of r.to, as a conversion makes them: the identity of
// r.to at every identification position, and the input codes remapped between input families.
void recast(QByteArray &bytes, FileKind kind, const Recast &r);

// The record of `slot` as a preset file of r.to. Nullopt when the container is shorter than its
// kind or has no such slot.
std::optional<QByteArray> presetFromSlot(QByteArrayView container, FileKind kind, Slot slot, const Recast &r);
// Setlist block `setlist` of a bundle as a setlist file of r.to (nullopt as above).
std::optional<QByteArray> setlistFromBundle(QByteArrayView bundle, int setlist, const Recast &r);

// Puts a preset file's record (of model r.from) into `slot` of a container of model r.to,
// converted to r.to; the slot's bytes 12 and 13 stay. False, changing nothing, when either is
// shorter than its kind or the slot does not exist.
bool putPreset(QByteArray &container, FileKind kind, Slot slot, QByteArrayView preset, const Recast &r);
// Puts a setlist file (of model r.from) into block `setlist` of a bundle of model r.to, its header
// and records converted to r.to. False as above.
bool putSetlist(QByteArray &bundle, int setlist, QByteArrayView setlistFile, const Recast &r);

// A part of a new container: a preset file (for a setlist) or a setlist file (for a bundle).
struct Part {
    QByteArrayView bytes;
    DeviceVariant model = DeviceVariant::Hd500;
};

// Whether a file of `templateKind` can be the template of a new file of `kind`: a setlist for a
// setlist, a bundle for a setlist (its first setlist) or for a bundle.
bool templateFits(FileKind templateKind, FileKind kind);
// The largest number of parts a new file of `kind` takes: 64 presets, 8 setlists.
qsizetype partsOf(FileKind kind);

// A new setlist (parts are presets) or bundle (parts are setlists) of model `target`: the
// template's bytes made a file of `target`, then part i in slot (or block) i. The slots after the
// last part keep the template's records. Nullopt when the template does not fit, a part is shorter
// than its kind, or there are more parts than the kind holds.
std::optional<QByteArray> assemble(QByteArrayView templateFile, FileKind templateKind, DeviceVariant templateModel,
                                   FileKind kind, DeviceVariant target, const std::vector<Part> &parts,
                                   const InputSelection &fallback);

} // namespace pm::ops
