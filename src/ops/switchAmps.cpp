// SPDX-License-Identifier: GPL-3.0-or-later
// Full amps to pre-amps or back: the amp-1 model byte of every record in file order, then the
// amp-2 model byte of every record, through the pair table of the direction. A byte without a
// partner on the table's side (an unknown byte, or one already on the other side) is kept.

#include "ops/boundedBytes.h"
#include "ops/transforms.h"

namespace pm::ops {

namespace {

using PartnerLookup = std::optional<std::uint8_t> (*)(std::uint8_t);

void switchField(BoundedBytes &file, FileKind kind, qsizetype field, PartnerLookup partner)
{
    for (qsizetype record : layout::recordOffsets(kind)) {
        const qsizetype pos = record + field;
        const std::optional<std::uint8_t> model = file.read(pos);
        if (!model)
            continue;
        if (const std::optional<std::uint8_t> other = partner(*model))
            file.write(pos, *other);
    }
}

} // namespace

void switchAmps(QByteArray &bytes, FileKind kind, AmpDirection direction)
{
    PartnerLookup partner = nullptr;
    switch (direction) {
    case AmpDirection::AmpToPreAmp:
        partner = &catalogue::preAmpOf;
        break;
    case AmpDirection::PreAmpToAmp:
        partner = &catalogue::ampOf;
        break;
    case AmpDirection::None:
        return;
    }
    BoundedBytes file(bytes, kind);
    if (partner == nullptr || file.empty())
        return;
    switchField(file, kind, layout::rec::amp1Model, partner);
    switchField(file, kind, layout::rec::amp2Model, partner);
}

} // namespace pm::ops
