// SPDX-License-Identifier: GPL-3.0-or-later
// Setlists and bundles taken apart and put together, from buffers of any length and content, and
// file names made of any preset name. The first byte picks the container's kind and the models,
// the second a slot; the rest is the container (and, from its middle, the preset put into it).
#include "formats/familyLayout.h"
#include "ops/outputNames.h"
#include "ops/slots.h"

#include <cstddef>
#include <cstdint>

using namespace pm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t pick = data[0];
    const std::uint8_t pick2 = data[1];
    const FileKind kind = (pick & 1) ? FileKind::Bundle : FileKind::Setlist;
    const DeviceVariant from = kFamilyVariants[(pick / 2) % 5];
    const DeviceVariant to = kFamilyVariants[(pick / 10) % 5];
    const ops::Recast recast{from, to, InputSelection{pick2, std::uint8_t(pick2 >> 1), 0}};
    const ops::Slot slot{(pick2 >> 6) % 8, pick2 % 64};
    QByteArray bytes(reinterpret_cast<const char *>(data + 2), static_cast<qsizetype>(size - 2));
    // Half the inputs are grown to the kind's size, so that whole files are taken apart too.
    if ((pick & 0x80) && bytes.size() < layout::fileSize(kind))
        bytes = bytes.leftJustified(layout::fileSize(kind), char(pick2));
    const bool whole = bytes.size() >= layout::fileSize(kind);

    const std::optional<QByteArray> preset = ops::presetFromSlot(bytes, kind, slot, recast);
    if (preset.has_value() != (whole && ops::hasSlot(kind, slot)) || (preset && preset->size() != layout::kPresetSize))
        __builtin_trap();
    const QByteArray before = bytes;
    const QByteArray part = bytes.mid(bytes.size() / 2);
    if (ops::putPreset(bytes, kind, slot, part, recast) !=
        (whole && part.size() >= layout::kPresetSize && ops::hasSlot(kind, slot)))
        __builtin_trap();
    if (bytes.size() != before.size())
        __builtin_trap(); // a put never changes a container's length
    // The slot's bytes 12 and 13 are kept.
    if (whole && ops::hasSlot(kind, slot)) {
        const qsizetype at = ops::slotOffset(kind, slot);
        if (bytes.at(at + 12) != before.at(at + 12) || bytes.at(at + 13) != before.at(at + 13))
            __builtin_trap();
    }
    const std::vector<ops::Part> parts{ops::Part{part, from}};
    const std::optional<QByteArray> made =
        ops::assemble(before, kind, from, FileKind::Setlist, to,
                      kind == FileKind::Setlist ? parts : std::vector<ops::Part>{}, recast.fallback);
    if (made && made->size() != layout::kSetlistSize)
        __builtin_trap();

    // Any preset name gives a file name of one component that is not hidden, and never an empty one.
    const QString stem = ops::fileStem(
        ops::presetName(QByteArrayView(before).sliced(std::min<qsizetype>(before.size(), qsizetype(pick2)))),
        QStringLiteral("Unnamed"));
    if (stem.isEmpty() || stem.startsWith(QLatin1Char('.')) || stem.contains(QLatin1Char('/')) ||
        stem.contains(QChar(0)) || stem.endsWith(QLatin1Char(' ')))
        __builtin_trap();
    return 0;
}
